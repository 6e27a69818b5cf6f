// The main form's author movie: started by the bridge library in level 0,
// it uses the library as an author would and reports what it saw as
// fscommand("report", name + "=" + value text). Its steps run one after
// another as the events they wait for arrive.

var L = _global.lyr;

function report(name, value) {
    fscommand("report", name + "=" + L.__serialize(value));
}

report("library", {formid: L.formid, os: L.__OS, tempPath: L.__tempPath, hasEI: L.__hasEI});
report("tree", [typeof L.Application, typeof L.Application.Timer, typeof L.Application.Library,
                typeof L.Forms, typeof L.Forms.main, typeof L.Forms.thisForm, L.System.isUsingEI]);
report("formNames", L.Application.getFormNames());
report("extractToVar", L.Application.Library.extractToVar("greeting.txt"));
report("secure", [L.Application.getSecureVar("door"), L.Application.getSecureVar("nothing")]);

// A form event raised inside a command arrives after the command's answer.
var maximized = [];
L.Application.addEventListener("FormMaximize", function (ev) {
    maximized.push(ev.formname);
});
L.Application.maximize();

var ticks = [];
L.Application.Timer.addEventListener("Timer3", function (ev) {
    ticks.push(ev.count);
    if (ticks.length == 3) {
        L.Application.Timer.stop(3);
        report("ticks", ticks);
        report("maximized", maximized);
        openSecondForm();
    }
});
L.Application.Timer.start(3, 40, true);

// Eleven forms that cannot be made use up ids 1 to 11, so the form made
// next has the id 12; its movie ends the projector.
function openSecondForm() {
    var refused = [];
    for (var i = 1; i <= 11; i++) {
        refused.push(L.Application.createForm("missing" + i, "standard", "missing.swf", 0, 0,
                                              100, 100));
    }
    report("refused", refused);
    report("created", L.Application.createForm("second", "standard", "second.swf", 40, 40,
                                               200, 150));
}
