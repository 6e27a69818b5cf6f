// The movie-side bridge library: the first movie of every form whose movie
// is of version 8 or older. It builds the `lyr` object tree from the API
// description, does the handshake, turns `lyr.<Class>.<method>(...)` into
// external calls and hands host calls and event records to the movie.
//
// Compiled by tools/avm1 (lyrasc) into resource BIN 137. Everything lives in
// the closure of one function so that it outlives this timeline, which the
// author's movie replaces in level 0.

if (_global.lyr == undefined) {
    (function (timeline) {
        var libraryUrl = timeline._url;
        var EI = _global.flash.external.ExternalInterface;

        // Hides every member the object has now from enumeration.
        function hide(o) {
            ASSetPropFlags(o, null, 1);
        }

        function replaceAll(text, find, by) {
            return text.split(find).join(by);
        }

        function toArray(list) {
            var out = [];
            for (var i = 0; i < list.length; i++) {
                out.push(list[i]);
            }
            return out;
        }

        function has(o, name) {
            return o.hasOwnProperty(name);
        }

        // A member of o, own or inherited, read without waking a bridge
        // object's resolver, which would turn a missing name into a command.
        function existing(o, name) {
            if (typeof o.__resolve != "function") {
                return o[name];
            }
            for (var p = o; p != undefined; p = p.__proto__) {
                if (p.hasOwnProperty(name)) {
                    return o[name];
                }
            }
            return undefined;
        }

        // The constructor of every bridge object, and the root object itself.
        var L = function (parent, name) {
            this.__parent = parent;
            this.__object = name;
            this.__isInstance = false;
            hide(this);
        };
        _global.lyr = L;

        L.__object = "lyr";
        L.__global = _global;
        // The runtime that serves this library writes its platform over this
        // marker, as it writes the form id; the player's own system text is
        // only the answer of a copy no runtime prepared.
        var platform = "!}os}!";
        L.__OS = platform.charAt(0) == "!" ? System.capabilities.os.substr(0, 3)
                                           : platform.substr(0, 3);
        L.SYNC = {async: false};
        L.ASYNC = {async: true};
        L.formid = "!}id}!";
        L.__cmdcounter = 0;
        L.__hasEI = false;
        L.__tempPath = "";

        // ---- members every bridge object has ----------------------------

        function objectPath() {
            var path = this.__object;
            var o = this.__parent;
            while (o != undefined && o !== L) {
                path = o.__object + "." + path;
                o = o.__parent;
            }
            return path;
        }

        // Sends class path + "." + method with the instance id first for instances.
        function command(method, args) {
            if (this.__isInstance) {
                args.unshift(this.___id);
            }
            return L.__resolve(this.__objectPath() + "." + method).apply(null, args);
        }

        function refreshForms() {
            L.__initialise(L.__send("lyr.initforms", [L.SYNC]), true);
        }

        // A missing member of a class or instance is a method of it.
        function subclassResolve(member) {
            var self = this;
            if (has(L, "Forms") && self === L.Forms) {
                refreshForms();
                if (has(self, member)) {
                    return self[member];
                }
            }
            return function () {
                return self.__command(member, toArray(arguments));
            };
        }

        function dispatchEvent(ev) {
            if (ev.target == undefined) {
                ev.target = this;
            }
            var type = ev.type;
            if (has(this, type + "Handler")) {
                this[type + "Handler"](ev);
            }
            var on = "on" + type.charAt(0).toUpperCase() + type.substr(1);
            if (has(this, on)) {
                this[on](ev);
            }
            var queue = "__q_" + type;
            if (!has(this, queue)) {
                return;
            }
            // A copy: listeners may remove themselves while being called.
            var listeners = this[queue].slice();
            for (var i = 0; i < listeners.length; i++) {
                var listener = listeners[i];
                var kind = typeof listener;
                if (kind == "function") {
                    listener.apply(this, [ev]);
                } else if ((kind == "object" || kind == "movieclip") &&
                           listener[type] != undefined) {
                    listener[type](ev);
                }
            }
        }

        function removeEventListener(type, listener) {
            var queue = "__q_" + type;
            if (!has(this, queue)) {
                return false;
            }
            var list = this[queue];
            for (var i = 0; i < list.length; i++) {
                if (list[i] === listener) {
                    list.splice(i, 1);
                    return true;
                }
            }
            return false;
        }

        function addEventListener(type, listener) {
            var queue = "__q_" + type;
            if (!has(this, queue)) {
                this[queue] = [];
                ASSetPropFlags(this, queue, 1);
            }
            this.removeEventListener(type, listener);
            this[queue].push(listener);
            return true;
        }

        // Sends "get"/"set" + name and keeps the answer in "___" + name.
        function property(kind, name, args) {
            var result = this.__command(kind + name, args);
            this["___" + name] = result;
            return result;
        }

        function equip(o) {
            o.__objectPath = objectPath;
            o.__command = command;
            o.__property = property;
            o.__resolve = subclassResolve;
            o.dispatchEvent = dispatchEvent;
            o.addEventListener = addEventListener;
            o.removeEventListener = removeEventListener;
            hide(o);
        }
        equip(L.prototype);
        equip(L);

        // ---- values -------------------------------------------------------

        var HEX = "0123456789abcdef";

        function quote(text) {
            var out = "\"";
            for (var i = 0; i < text.length; i++) {
                var c = text.charAt(i);
                var code = text.charCodeAt(i);
                if (c == "\\") {
                    out += "\\\\";
                } else if (c == "\"") {
                    out += "\\\"";
                } else if (code < 32) {
                    out += "\\u00" + HEX.charAt(code >> 4) + HEX.charAt(code & 15);
                } else {
                    out += c;
                }
            }
            return out + "\"";
        }

        function serialize(v) {
            var kind = typeof v;
            if (v === null || v === undefined) {
                return "null";
            }
            if (kind == "string") {
                return quote(v);
            }
            if (kind == "number") {
                return isFinite(v) ? String(v) : "null";
            }
            if (kind == "boolean") {
                return v ? "true" : "false";
            }
            if (v instanceof Date) {
                return "#" + v.getTime() + "#";
            }
            if (v instanceof XML) {
                return "<*>" + v.toString() + "</*>";
            }
            if (v instanceof Array) {
                var items = [];
                for (var i = 0; i < v.length; i++) {
                    items.push(serialize(v[i]));
                }
                return "[" + items.join(",") + "]";
            }
            if (kind == "object" || kind == "movieclip") {
                var members = [];
                for (var k in v) {
                    var t = typeof v[k];
                    if (t != "function" && t != "undefined") {
                        members.push(quote(k) + ":" + serialize(v[k]));
                    }
                }
                return "{" + members.join(",") + "}";
            }
            return "null";
        }

        // Reads one value at p.i, moving p.i past it; nothing on a syntax error.
        function skipSpace(s, p) {
            while (p.i < s.length) {
                var c = s.charAt(p.i);
                if (c == " " || c == "\t" || c == "\n" || c == "\r") {
                    p.i++;
                } else if (s.substr(p.i, 2) == "//") {
                    var eol = s.indexOf("\n", p.i);
                    p.i = eol < 0 ? s.length : eol + 1;
                } else if (s.substr(p.i, 2) == "/*") {
                    var close = s.indexOf("*/", p.i + 2);
                    p.i = close < 0 ? s.length : close + 2;
                } else {
                    return;
                }
            }
        }

        function readString(s, p) {
            var out = "";
            p.i++;
            while (p.i < s.length) {
                var c = s.charAt(p.i++);
                if (c == "\"") {
                    break;
                }
                if (c != "\\") {
                    out += c;
                    continue;
                }
                var e = s.charAt(p.i++);
                if (e == "b") {
                    out += "\b";
                } else if (e == "f") {
                    out += "\f";
                } else if (e == "n") {
                    out += "\n";
                } else if (e == "r") {
                    out += "\r";
                } else if (e == "t") {
                    out += "\t";
                } else if (e == "u") {
                    out += String.fromCharCode(parseInt(s.substr(p.i, 4), 16));
                    p.i += 4;
                } else {
                    out += e;
                }
            }
            return replaceAll(out, "@q@", "\"");
        }

        function readValue(s, p) {
            skipSpace(s, p);
            var c = s.charAt(p.i);
            if (c == "{") {
                var o = {};
                p.i++;
                while (true) {
                    skipSpace(s, p);
                    if (s.charAt(p.i) != "\"") {
                        p.i++;
                        return o;
                    }
                    var key = readString(s, p);
                    skipSpace(s, p);
                    if (s.charAt(p.i) == ":") {
                        p.i++;
                    }
                    o[key] = readValue(s, p);
                    skipSpace(s, p);
                    if (s.charAt(p.i) != ",") {
                        p.i++;
                        return o;
                    }
                    p.i++;
                }
            }
            if (c == "[") {
                var a = [];
                p.i++;
                skipSpace(s, p);
                if (s.charAt(p.i) == "]") {
                    p.i++;
                    return a;
                }
                while (p.i < s.length) {
                    a.push(readValue(s, p));
                    skipSpace(s, p);
                    if (s.charAt(p.i) != ",") {
                        p.i++;
                        return a;
                    }
                    p.i++;
                }
                return a;
            }
            if (c == "\"") {
                return readString(s, p);
            }
            if (c == "#") {
                var end = s.indexOf("#", p.i + 1);
                if (end < 0) {
                    p.i = s.length;
                    return undefined;
                }
                var date = new Date(Number(s.substring(p.i + 1, end)));
                p.i = end + 1;
                return date;
            }
            if (s.substr(p.i, 3) == "<*>") {
                var xmlEnd = s.indexOf("</*>", p.i + 3);
                if (xmlEnd < 0) {
                    p.i = s.length;
                    return undefined;
                }
                var xml = new XML(s.substring(p.i + 3, xmlEnd));
                p.i = xmlEnd + 4;
                return xml;
            }
            if (c == "-" || (c >= "0" && c <= "9")) {
                var start = p.i;
                p.i++;
                while (p.i < s.length && "0123456789.eE+-".indexOf(s.charAt(p.i)) >= 0) {
                    p.i++;
                }
                return Number(s.substring(start, p.i));
            }
            var words = ["true", "false", "null"];
            var values = [true, false, null];
            for (var w = 0; w < words.length; w++) {
                if (s.substr(p.i, words[w].length) == words[w]) {
                    p.i += words[w].length;
                    return values[w];
                }
            }
            p.i = s.length;
            return undefined;
        }

        L.__serialize = serialize;
        L.__deserialize = function (text) {
            if (text == undefined) {
                return undefined;
            }
            return readValue(String(text), {i: 0});
        };

        // ---- commands -----------------------------------------------------

        function escapeArgument(v) {
            if (typeof v != "string") {
                return v;
            }
            return replaceAll(replaceAll(replaceAll(v, ",", "@co@"), "\"", "@dq@"), "&", "@amp@");
        }

        // The synchronous route: an external call answered at once.
        function sendSync(name, args, count, api) {
            var first = args[0];
            if (count > 0 && args[count - 1] === L.SYNC) {
                args.pop();
            }
            if (L.__OS == "Win" && count > 0) {
                for (var i = 0; i < args.length; i++) {
                    args[i] = escapeArgument(args[i]);
                }
            }
            var text = count == 0 ? "" : "<{pell}>\"" + args.join("\",\"") + "\"";
            if (!L.__hasEI) {
                return undefined;
            }
            var result = EI.call(name, L.formid, text);
            if (name == "lyr.Application.createForm") {
                var touched = L.Forms[first];
            }
            return api ? L.__deserialize(result) : result;
        }

        // The asynchronous route; its answer comes back through a write-only
        // member of the root. Only FSCommand is sent here, and only on Windows.
        var pendingCalls = 0;
        function sendAsync(name, args, count) {
            if (count > 0 && args[count - 1] === L.ASYNC) {
                args.pop();
            }
            var callback = args[args.length - 1];
            var hasCallback = typeof callback == "function";
            if (hasCallback) {
                var slot = "__tmp" + pendingCalls++;
                args[args.length - 1] = "_root.lyr." + slot;
                L.addProperty(slot, function () {
                    return undefined;
                }, function (value) {
                    callback(value);
                });
                ASSetPropFlags(L, slot, 1);
            }
            if (L.__OS != "Win") {
                return undefined;
            }
            for (var i = 0; i < args.length; i++) {
                var a = escapeArgument(args[i]);
                if (hasCallback && typeof a == "string" && a.indexOf("_global.") == 0 &&
                    a.indexOf(" ") < 0) {
                    a = "lyr.__global." + a.substr(8);
                }
                args[i] = a;
            }
            fscommand(name, "\"" + args.join("\",\"") + "\"");
            return undefined;
        }

        L.__send = function (name, args) {
            var count = args.length;
            var api = name.lastIndexOf(".") != 3;
            var last = args[count - 1];
            var sync = count == 0 ? api : (api && last !== L.ASYNC) || (!api && last === L.SYNC);
            return sync ? sendSync(name, args, count, api) : sendAsync(name, args, count);
        };

        // The root timeline is level 0: the author's movie once loaded, and
        // the place the host's variable paths start from.
        L.__resolve = function (name) {
            _level0.lyr = L;
            var commandName = "lyr." + name;
            return function () {
                return L.__send(commandName, toArray(arguments));
            };
        };

        // ---- the object tree ----------------------------------------------

        function convertDefault(value, type) {
            if (type == "integer") {
                return parseInt(value, 10);
            }
            if (type == "boolean") {
                return Boolean(value);
            }
            if (type == "string") {
                return replaceAll(value, "\\\\", "\\");
            }
            return value;
        }

        function defineProperty(target, name, type, access, value) {
            var stored = "___" + name;
            var getter = null;
            var setter = null;
            if (access == "ppsv") {
                var constant = convertDefault(value, type);
                getter = function () {
                    return constant;
                };
            } else if (access == "get" || access == "getset") {
                getter = function () {
                    return this.__property("get", name, []);
                };
            } else if (access == "set") {
                getter = function () {
                    return has(this, stored) ? this[stored] : undefined;
                };
            }
            if (access == "set" || access == "getset") {
                setter = function (v) {
                    this.__property("set", name, [v]);
                };
            }
            if (getter != null) {
                target.addProperty(name, getter, setter);
            }
        }

        // A class whose instances are made with new: a constructor function
        // that is itself a bridge object.
        function makeClass(parent, name) {
            var C = function () {
                var params = C.__params;
                for (var i = 0; i < arguments.length && i < params.length; i++) {
                    this["___" + params[i]] = arguments[i];
                }
                this.__parent = C.__parent;
                this.__object = C.__object;
                this.__isInstance = true;
                C.__instances.push(this);
                if (C !== L.Forms) {
                    var args = toArray(arguments);
                    args.unshift("-1");
                    var id = L.__resolve(C.__objectPath() + ".create").apply(null, args);
                    this.___id = parseInt(id, 10);
                    this.isLoaded = this.___id > -1;
                }
                hide(this);
            };
            C.__parent = parent;
            C.__object = name;
            C.__isInstance = false;
            C.__instances = [];
            C.__params = [];
            equip(C.prototype);
            equip(C);
            return C;
        }

        L.__initialiseObject = function (definition) {
            var parts = definition.split("<{!!p!!}>");
            var names = parts[0].split(".");
            var o = L;
            var isClass = false;
            for (var i = 0; i < names.length; i++) {
                var name = names[i];
                isClass = name.charAt(0) == "@";
                if (isClass) {
                    name = name.substr(1);
                }
                if (!has(o, name)) {
                    o[name] = isClass ? makeClass(o, name) : new L(o, name);
                }
                o = o[name];
            }
            if (parts.length < 2) {
                return;
            }
            var target = isClass ? o.prototype : o;
            var entries = parts[1].split("<{!p!}>");
            for (var e = 0; e < entries.length; e++) {
                if (entries[e] == "") {
                    continue;
                }
                var f = entries[e].split("<{p}>");
                var access = f[2];
                if (access.charAt(0) == "@") {
                    if (isClass) {
                        o.__params.push(f[0]);
                    }
                    access = access.substr(1);
                }
                defineProperty(target, f[0], f[1], access, f[3]);
            }
        };

        L.__initialiseForm = function (entry) {
            if (!has(L, "Forms")) {
                return;
            }
            var f = entry.split("<{!p!}>");
            var Forms = L.Forms;
            Forms[f[0]] = new Forms(f[0], f[1]);
            if (f.length > 2) {
                Forms.thisForm = Forms[f[0]];
            }
        };

        L.__initialise = function (text, formsMode) {
            if (text == undefined) {
                return;
            }
            var pieces = String(text).split("<{!p!!}>");
            for (var i = 0; i < pieces.length; i++) {
                if (pieces[i] == "") {
                    continue;
                }
                if (formsMode) {
                    L.__initialiseForm(pieces[i]);
                } else {
                    L.__initialiseObject(pieces[i]);
                }
            }
        };

        // ---- host calls and events ----------------------------------------

        // The object a host's dotted name starts from: level 0's member, else
        // the global of that name.
        function pathStart(name) {
            var o = existing(_level0, name);
            return o == undefined ? _global[name] : o;
        }

        L.addProperty("__callFunction", function () {
            return undefined;
        }, function (value) {
            var args = String(value).split("!}}v{}!");
            var name = args.shift();
            var receiver = null;
            var fn = null;
            if (name.indexOf(".") < 0) {
                if (typeof _level0[name] == "function") {
                    receiver = _level0;
                } else if (typeof _global[name] == "function") {
                    receiver = _global;
                }
                if (receiver != null) {
                    fn = receiver[name];
                }
            } else {
                var path = name.split(".");
                var last = path.pop();
                receiver = pathStart(path[0]);
                for (var i = 1; i < path.length && receiver != undefined; i++) {
                    receiver = existing(receiver, path[i]);
                }
                if (receiver != undefined) {
                    fn = existing(receiver, last);
                }
            }
            if (typeof fn == "function") {
                fn.apply(receiver, args);
            }
        });

        // A host whose player has no SetVariable sets movie variables through
        // this callback: a dotted path from level 0, whose first name may also
        // be a global, as "lyr" is before level 0 holds it.
        EI.addCallback("lyrSetVariable", null, function (name, value) {
            var path = String(name).split(".");
            var last = path.pop();
            var o = path.length == 0 ? _level0 : pathStart(path[0]);
            for (var i = 1; i < path.length && o != undefined; i++) {
                o = existing(o, path[i]);
            }
            if (o != undefined) {
                o[last] = value;
            }
        });

        L.__dispatchEvent = function (type, objectName, instanceId, fields) {
            var target = L;
            var path = String(objectName).split(".");
            for (var i = 0; i < path.length; i++) {
                target = target[path[i]];
            }
            if (instanceId != null && has(target, "__instances")) {
                var instances = target.__instances;
                for (var n = 0; n < instances.length; n++) {
                    if (instances[n].___id == instanceId) {
                        target = instances[n];
                        break;
                    }
                }
            }
            var ev = {type: type};
            var entries = fields == undefined ? [] : String(fields).split("<{!p!}>");
            for (var e = 0; e < entries.length; e++) {
                if (entries[e] == "") {
                    continue;
                }
                var kv = entries[e].split("<{p}>");
                var value = kv[1];
                if (value != undefined && value.charAt(0) == "[") {
                    value = L.__deserialize(value);
                }
                ev[kv[0]] = value;
            }
            target.dispatchEvent(ev);
        };

        // ---- start-up -----------------------------------------------------

        // Presets of the other host generation: "&"-separated name=value pairs.
        function applyPresets(text) {
            if (text == undefined || text == "invalid") {
                return;
            }
            var pairs = String(text).split("&");
            for (var i = 0; i < pairs.length; i++) {
                var at = pairs[i].indexOf("=");
                if (at < 0) {
                    continue;
                }
                var name = unescape(pairs[i].substr(0, at));
                var value = replaceAll(unescape(pairs[i].substr(at + 1)), "\\\\", "\\");
                _level0[name] = value;
                _global[name] = value;
            }
        }

        L.__init = function () {
            delete L.__init;
            if (has(L, "__pause")) {
                clearInterval(L.__pause);
                delete L.__pause;
            }
            var probe = String(EI.call("lyr.hasEI", null));
            L.__hasEI = probe != "undefined" && probe != "null";
            L.__initialise(L.__send("lyr.initialise", [L.SYNC]), false);
            L.__initialise(L.__send("lyr.initforms", [L.SYNC]), true);
            if (L.__OS != "Win") {
                applyPresets(L.__send("lyr.initppsv", [L.SYNC]));
                return;
            }
            L.__tempPath = "file://" + replaceAll(unescape(libraryUrl.substr(7)), "/", "\\");
        };

        // The form id as a number; digits only, so no octal reading of "000012".
        function formNumber() {
            var n = 0;
            for (var i = 0; i < L.formid.length; i++) {
                n = n * 10 + L.formid.charCodeAt(i) - 48;
            }
            return n;
        }

        timeline.onEnterFrame = function () {
            if (L.__OS == "Win") {
                L.__init();
                delete timeline.onEnterFrame;
                var folder = L.__tempPath.substr(0, L.__tempPath.lastIndexOf("\\") + 1);
                loadMovieNum(folder + "~swd" + (formNumber() + 1) + ".dat", 0);
            } else {
                delete timeline.onEnterFrame;
            }
        };

        hide(L);
    })(this);
}
