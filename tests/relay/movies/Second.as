// The movie of the form the main form makes at run time (id 12): reports
// what its copy of the bridge library knows, then ends the projector.

var L = _global.lyr;

function report(name, value) {
    fscommand("report", name + "=" + L.__serialize(value));
}

report("second", {formid: L.formid, tempPath: L.__tempPath, names: L.Application.getFormNames(),
                  thisForm: L.Forms.thisForm.___id});
L.Application.exitWithCode(37);
