// The sample's palette movie (ActionScript 2, compiled by lyrasc --plain). It
// plays in a small layered form that fades in, then keeps fading its own
// window in and out with a timer of its own, and shows where it is.

Stage.scaleMode = "noScale";
Stage.align = "TL";

var background = _root.createEmptyMovieClip("background", 10);
background.beginFill(0x3366CC, 100);
background.moveTo(0, 0);
background.lineTo(200, 0);
background.lineTo(200, 120);
background.lineTo(0, 120);
background.lineTo(0, 0);
background.endFill();

_root.createTextField("caption", 20, 8, 6, 184, 100);
var caption = _root.caption;
caption.multiline = true;
caption.selectable = false;
var format = new TextFormat();
format.font = "_sans";
format.size = 12;
format.color = 0xFFFFFF;
caption.setNewTextFormat(format);

var place = "";
var opacity = 170;
function redraw() {
    caption.text = "palette (form " + lyr.Forms.thisForm.id + ")\n" + place + "\nopacity " + opacity;
}
redraw();

// Moving the window tells the movie where it went.
lyr.Application.addEventListener("FormReposition", function (ev) {
    place = "at " + ev.x + ", " + ev.y;
    redraw();
});

// Timer 2 belongs to this form: its ticks come here, not to the main form.
lyr.Application.Timer.addEventListener("Timer2", function (ev) {
    opacity = Math.round(160 + 70 * Math.sin(Number(ev.count) / 8));
    lyr.Extensions.Sample.setOpacity(opacity);
    redraw();
});
lyr.Application.Timer.start(2, 100, true);
