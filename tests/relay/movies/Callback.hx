// A version 10 movie doing its own bridge work, as such movies must: external
// calls in the runtime's wire format, "lyr.flash9ready" to have the runtime's
// calls of the movie's functions come through the callback LYRAS3EVENTCALLBACK,
// and a timer whose ticks arrive that way. It reports through fscommand.
import flash.external.ExternalInterface;

class Callback {
    static inline var formId = "000000";
    static var ticks:Array<String> = [];

    static function command(name:String, args:Array<String>):String {
        var text = args.length == 0 ? "" : "<{pell}>\"" + args.join("\",\"") + "\"";
        return ExternalInterface.call(name, formId, text);
    }

    static function report(name:String, value:String) {
        flash.Lib.fscommand("report", name + "=" + value);
    }

    // "name!}}v{}!argument!}}v{}!..." as the runtime sends a movie function call.
    static function hostCall(text:String):Void {
        var parts = text.split("!}}v{}!");
        var name = parts.shift();
        if (name != "onAppTimer5")
            return;
        ticks.push(parts.join(","));
        if (ticks.length == 3) {
            command("lyr.Application.Timer.stop", ["5"]);
            report("ticks", ticks.join(" "));
            command("lyr.Application.exitWithCode", ["41"]);
        }
    }

    static function main() {
        ExternalInterface.addCallback("LYRAS3EVENTCALLBACK", hostCall);
        report("probe", command("lyr.hasEI", []));
        report("ready", command("lyr.flash9ready", []));
        report("formNames", command("lyr.Application.getFormNames", []));
        command("lyr.Application.Timer.start", ["5", "40", "true"]);
    }
}
