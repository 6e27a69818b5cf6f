// Fills its stage with one colour, drawn on a clip above the placeholder
// shape every compiled movie carries, so that the relay control's picture of
// it can be found on the screen; ends the projector when the test asks.

var L = _global.lyr;
var EI = _global.flash.external.ExternalInterface;

var fill = _root.createEmptyMovieClip("fill", 10);
fill.beginFill(0x2E8B57, 100);
fill.moveTo(0, 0);
fill.lineTo(550, 0);
fill.lineTo(550, 400);
fill.lineTo(0, 400);
fill.lineTo(0, 0);
fill.endFill();

EI.addCallback("finish", null, function () {
    L.Application.exitWithCode(23);
});
fscommand("report", "running=true");
