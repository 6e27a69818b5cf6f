// The test movie of the player tests: loads the bridge library into level 1
// and offers the page one callback, run(operation, a, b), through which the
// tests drive the library. Values cross as the library's own value text.

loadMovieNum("bridge.swf", 1);

var EI = _global.flash.external.ExternalInterface;
_global.__events = [];

// The object at a dotted path below lyr ("" is lyr itself).
function objectAt(path) {
    var o = _global.lyr;
    if (path == "") {
        return o;
    }
    var names = path.split(".");
    for (var i = 0; i < names.length; i++) {
        o = o[names[i]];
    }
    return o;
}

function parentPath(path) {
    var at = path.lastIndexOf(".");
    return at < 0 ? "" : path.substr(0, at);
}

function lastName(path) {
    return path.substr(path.lastIndexOf(".") + 1);
}

// What a listener or handler saw: the event's members, its target's path.
function record(tag) {
    return function (ev) {
        var copy = {listener: tag};
        for (var k in ev) {
            if (k != "target") {
                copy[k] = ev[k];
            }
        }
        copy.targetPath = ev.target.__objectPath();
        copy.targetIsInstance = ev.target.__isInstance;
        _global.__events.push(copy);
    };
}

var listeners = {};
var instances = {};

function run(op, a, b) {
    var L = _global.lyr;
    var ser = L.__serialize;
    var des = L.__deserialize;
    if (op == "os") {
        return System.capabilities.os + "|" + L.__OS;
    }
    if (op == "setOS") {
        L.__OS = a;
        return "ok";
    }
    if (op == "init") {
        L.__init();
        return ser({hasEI: L.__hasEI, tempPath: L.__tempPath, initGone: L.hasOwnProperty("__init")});
    }
    if (op == "call") {
        var target = objectAt(parentPath(a));
        var args = des(b);
        if (args == undefined) {
            args = [];
        }
        for (var i = 0; i < args.length; i++) {
            if (args[i] == "@SYNC") {
                args[i] = L.SYNC;
            } else if (args[i] == "@ASYNC") {
                args[i] = L.ASYNC;
            }
        }
        return ser(target[lastName(a)].apply(target, args));
    }
    if (op == "get") {
        return ser(objectAt(a));
    }
    if (op == "set") {
        var owner = objectAt(parentPath(a));
        owner[lastName(a)] = des(b);
        return "ok";
    }
    if (op == "typeof") {
        return typeof objectAt(a);
    }
    if (op == "new") {
        var C = objectAt(a);
        var params = des(b);
        var made;
        if (params.length == 0) {
            made = new C();
        } else if (params.length == 1) {
            made = new C(params[0]);
        } else {
            made = new C(params[0], params[1]);
        }
        instances[a] = made;
        return ser({id: made.___id, isLoaded: made.isLoaded, isInstance: made.__isInstance,
                    count: C.__instances.length, width: made.width});
    }
    if (op == "instance") {
        return ser(instances[a][b]);
    }
    if (op == "setInstance") {
        var parts = des(b);
        instances[a][parts[0]] = parts[1];
        return "ok";
    }
    if (op == "async") {
        var owner2 = objectAt(parentPath(a));
        var asyncArgs = des(b);
        asyncArgs.push(function (value) {
            _global.__events.push({callback: a, value: value});
        });
        asyncArgs.push(L.ASYNC);
        return ser(owner2[lastName(a)].apply(owner2, asyncArgs));
    }
    if (op == "listenInstance") {
        return ser(instances[a].addEventListener(b, record("instance:" + b)));
    }
    if (op == "listen" || op == "unlisten") {
        if (listeners[b] == undefined) {
            listeners[b] = record(b);
        }
        var method = op == "listen" ? "addEventListener" : "removeEventListener";
        return ser(objectAt(a)[method](b, listeners[b]));
    }
    if (op == "listenObject") {
        var receiver = {};
        receiver[b] = record("object:" + b);
        return ser(objectAt(a).addEventListener(b, receiver));
    }
    if (op == "handler") {
        objectAt(a)[b] = record("handler:" + b);
        return "ok";
    }
    if (op == "rootFunction") {
        _root[a] = function () {
            var kinds = [];
            for (var i = 0; i < arguments.length; i++) {
                kinds.push(typeof arguments[i]);
            }
            _global.__events.push({rootFunction: a, args: arguments.slice(), kinds: kinds,
                                   thisIsRoot: this == _root});
        };
        return "ok";
    }
    if (op == "events") {
        var out = ser(_global.__events);
        _global.__events = [];
        return out;
    }
    if (op == "roundTrip") {
        return ser(des(a));
    }
    if (op == "kinds") {
        var v = des(a);
        var kind = typeof v;
        if (v instanceof Date) {
            kind = "date:" + v.getTime();
        } else if (v instanceof XML) {
            kind = "xml:" + v.firstChild.nodeName;
        } else if (v instanceof Array) {
            kind = "array:" + v.length;
        }
        return kind;
    }
    return "unknown operation " + op;
}

this.onEnterFrame = function () {
    if (_global.lyr == undefined) {
        return;
    }
    delete this.onEnterFrame;
    EI.addCallback("run", null, run);
    EI.call("harnessReady");
};
