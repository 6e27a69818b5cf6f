// The sample's main movie (ActionScript 2, compiled by lyrasc --plain). It
// plays in the main form, an ellipse cut out by mask.bmp, and uses the bridge
// as an author would: the `lyr` object is ready on the first frame.

Stage.scaleMode = "noScale";
Stage.align = "TL";

var WIDTH = 400;
var HEIGHT = 300;

function box(name, depth, x, y, w, h, colour) {
    var clip = _root.createEmptyMovieClip(name, depth);
    clip.beginFill(colour, 100);
    clip.moveTo(0, 0);
    clip.lineTo(w, 0);
    clip.lineTo(w, h);
    clip.lineTo(0, h);
    clip.lineTo(0, 0);
    clip.endFill();
    clip._x = x;
    clip._y = y;
    return clip;
}

function label(name, depth, x, y, w, h, size) {
    _root.createTextField(name, depth, x, y, w, h);
    var field = _root[name];
    field.multiline = true;
    field.wordWrap = true;
    field.selectable = false;
    var format = new TextFormat();
    format.font = "_sans";
    format.size = size;
    format.color = 0xFFFFFF;
    field.setNewTextFormat(format);
    return field;
}

// The form's colour (0x000088ff in the project, red first here) over the
// whole window.
box("background", 10, 0, 0, WIDTH, HEIGHT, 0xFF8800);
var title = label("title", 20, 70, 40, 260, 30, 20);
title.text = "lyr sample";
var info = label("info", 21, 60, 72, 280, 80, 12);
var readme = label("readme", 22, 60, 150, 280, 60, 11);
var status = label("status", 23, 60, 215, 280, 20, 11);

// Commands answer values: an Array of names, quoted texts as Strings.
var names = lyr.Application.getFormNames();
info.text = "Forms: " + names.join(", ") + "\n" +
            "Secure value: " + lyr.Application.getSecureVar("greeting") + "\n" +
            "Global variable: " + lyr.Application.getGlobalVar("edition") + "\n" +
            "This form: " + lyr.Forms.thisForm.id + " (id " + lyr.formid + ")";

// A library file read into a variable, one character per byte.
readme.text = lyr.Application.Library.extractToVar("readme.txt");

function show(text) {
    status.text = text;
}

// A ball the timer's ticks move along the bottom of the ellipse.
var ball = _root.createEmptyMovieClip("ball", 30);
ball.beginFill(0xFFFFFF, 100);
ball.moveTo(8, 0);
for (var a = 1; a <= 16; a++) {
    ball.lineTo(8 * Math.cos(a * Math.PI / 8), 8 * Math.sin(a * Math.PI / 8));
}
ball.endFill();
ball._y = 250;

lyr.Application.Timer.addEventListener("Timer1", function (ev) {
    var count = Number(ev.count);
    ball._x = 120 + 80 * Math.sin(count / 10);
    // Once, about two seconds in: a balloon at the tray icon.
    if (count == 40) {
        lyr.Extensions.Sample.balloon("lyr sample", "The movie opened this balloon. " +
                                      "Right-click the tray icon for its menu.");
    }
});
lyr.Application.Timer.start(1, 50, true);

// Menu items come from the sample's extension module (menus are operations
// of a form that the runtime offers extensions); their clicks are events.
function balloonFromMenu() {
    lyr.Extensions.Sample.balloon("lyr sample", "You chose a menu item.");
    show("menu: balloon");
}
function quit() {
    show("menu: quit");
    lyr.Application.exitWithCode(3);
}
lyr.Extensions.Sample.addTrayItem("Show a balloon");
lyr.Extensions.Sample.addTrayItem("Quit with exit code 3");
lyr.Extensions.Sample.addContextItem("Show a balloon");
lyr.Extensions.Sample.addContextItem("Quit with exit code 3");
lyr.Menu.Tray.addEventListener("TrayMenuClick_Show_a_balloon", balloonFromMenu);
lyr.Menu.Tray.addEventListener("TrayMenuClick_Quit_with_exit_code_3", quit);
lyr.Menu.Context.addEventListener("ContextMenuClick_Show_a_balloon", balloonFromMenu);
lyr.Menu.Context.addEventListener("ContextMenuClick_Quit_with_exit_code_3", quit);

// Called by the runtime when the balloon is clicked (the extension named it).
function onSampleBalloonClick() {
    show("balloon clicked");
}

lyr.Application.addEventListener("SplashClosed", function (ev) {
    show("splash closed");
});
