// Event texts as the movie receives them: every builder's two calls with the
// exact function names, argument splits and record texts, on both routes.
#include "tests/support/FakeForm.h"

#include "bridge/events/EventBuilders.h"
#include "bridge/events/EventRecord.h"
#include "bridge/events/MovieDelivery.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace lyr::events {
namespace {

// Keeps what reached the player, one line per call: "var:" + the value of
// "lyr.__callFunction", "xml:" + a CallFunction request, "set:" name=value for
// a plain variable and "label:" for a root-timeline jump.
class RecordingForm : public test::FakeForm {
  public:
    using FakeForm::FakeForm;

    // Records the request, marked "xml:", and always reports success, so the callback route never
    // fails in this fake.
    bool sendXmlToMovie(const std::wstring& request) override {
        sent.push_back(L"xml:" + request);
        return true;
    }
    // Records the function and its joined arguments with the real joiner between them; the return
    // value is controlled by variableAccepted so tests can simulate a refusal.
    bool sendByVariable(const std::wstring& function, const std::wstring& joined) override {
        sent.push_back(L"var:" + function + std::wstring(kArgumentJoiner) + joined);
        return variableAccepted;
    }
    // Records a plain variable as "set:name=value".
    void setVariable(const std::wstring& variable, const std::wstring& value) override {
        sent.push_back(L"set:" + variable + L"=" + value);
    }
    // Records a root-timeline jump by label.
    void gotoLabel(const std::wstring& label) override { sent.push_back(L"label:" + label); }

    std::vector<std::wstring> sent;
    // True by default; a test sets it false to make the variable route refuse.
    bool variableAccepted = true;
};

// One set-variable call: the function and its arguments as the movie splits them.
std::wstring var(std::initializer_list<std::wstring_view> pieces) {
    // Writes the joiner as a literal, so expectations built here match only while kArgumentJoiner
    // holds that text. For example, var({L"onThing", L"1", L"2"}) gives
    // "var:onThing!}}v{}!1!}}v{}!2".
    std::wstring out = L"var:";
    bool first = true;
    for (std::wstring_view p : pieces) {
        // The joiner goes only between pieces, so a trailing empty piece still leaves a trailing
        // joiner, as in var({L"onSplashClosed", L""}).
        if (!first)
            out.append(L"!}}v{}!");
        out.append(p);
        first = false;
    }
    return out;
}

// The type, target and an empty instance are joined by "{}", so a record with no fields ends in
// "{}". Each field is name<{p}>value, and fields are joined by "<{!p!}>". Numbers keep their sign,
// flags read true or false, and empty values are kept.
TEST(EventRecord, JoinsTypeTargetEmptyInstanceAndFields) {
    EXPECT_EQ(EventRecord(L"SplashClosed", kTargetApplication).text(),
              L"SplashClosed{}Application{}{}");
    EXPECT_EQ(EventRecord(L"FormChangeFocus", kTargetApplication).addFlag(L"status", true).text(),
              L"FormChangeFocus{}Application{}{}status<{p}>true");
    EXPECT_EQ(EventRecord(L"X", L"T")
                  .add(L"a", L"one")
                  .addNumber(L"b", -12)
                  .addFlag(L"c", false)
                  .add(L"d", L"")
                  .text(),
              L"X{}T{}{}a<{p}>one<{!p!}>b<{p}>-12<{!p!}>c<{p}>false<{!p!}>d<{p}>");
}

// Empty pieces survive, so ",a,," becomes four pieces with three joiners. An empty separator, or
// one that does not occur, leaves the text whole, and an empty text stays empty with no joiner.
TEST(MovieDelivery, ArgumentSplitKeepsEmptyPiecesAndWholeTextWithoutSeparator) {
    struct Case {
        std::wstring_view arguments, separator, joined;
    } cases[] = {
        {L"a,b,c", L",", L"a!}}v{}!b!}}v{}!c"},
        {L",a,,", L",", L"!}}v{}!a!}}v{}!!}}v{}!"},
        {L"a,b", L"", L"a,b"},
        {L"a,b", L"|", L"a,b"},
        {L"", L":@:{}@:@{}", L""},
        {L"x@{}@y", L"@{}@", L"x!}}v{}!y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinArguments(c.arguments, c.separator), c.joined)
            << std::wstring(c.arguments) << L" / " << std::wstring(c.separator);
}

// Without callback mode the call goes by variable, and with it, as an XML callback request. Only
// the exact name "lyr.__dispatchEvent" keeps the variable route; "lyr.__dispatchEventX" is sent as
// a callback. The record text split at "{}" gives four pieces, one of them empty.
TEST(MovieDelivery, RoutesByCallbackModeButRecordsAlwaysByVariable) {
    RecordingForm form(4, L"f");
    EXPECT_TRUE(sendToMovie(form, L"onThing", L"1,2", L","));
    form.callbackMode = true;
    EXPECT_TRUE(sendToMovie(form, L"onThing", L"1,2", L","));
    EXPECT_TRUE(sendToMovie(form, L"lyr.__dispatchEvent", L"A{}B{}{}c<{p}>d", L"{}"));
    // A name that only starts like the dispatcher still takes the callback route.
    sendToMovie(form, L"lyr.__dispatchEventX", L"", L"");
    EXPECT_EQ(
        form.sent,
        (std::vector<std::wstring>{
            var({L"onThing", L"1", L"2"}),
            L"xml:<invoke name=\"LYRAS3EVENTCALLBACK\"><arguments><string>onThing!}}v{}!1!}}v{}!2"
            L"</string></arguments></invoke>",
            var({L"lyr.__dispatchEvent", L"A", L"B", L"", L"c<{p}>d"}),
            L"xml:<invoke "
            L"name=\"LYRAS3EVENTCALLBACK\"><arguments><string>lyr.__dispatchEventX!}}v{}!"
            L"</string></arguments></invoke>",
        }));
}

// A form name or a dropped path may hold any of the XML characters; the
// player rejects a request that is not well-formed XML, losing the event.
TEST(MovieDelivery, CallbackRequestEscapesTheTextAsThePlayerDoes) {
    // The joined text is escaped for &, <, >, apostrophe and quote, while backslashes pass
    // unchanged. The function name is escaped too, as the second call shows.
    EXPECT_EQ(callbackRequest(L"onFileDrop", L"C:\\R&D\\<new> 'q' \"x\".swf"),
              L"<invoke name=\"LYRAS3EVENTCALLBACK\"><arguments><string>onFileDrop!}}v{}!"
              L"C:\\R&amp;D\\&lt;new&gt; &apos;q&apos; &quot;x&quot;.swf"
              L"</string></arguments></invoke>");
    EXPECT_EQ(callbackRequest(L"f<&>", L""),
              L"<invoke name=\"LYRAS3EVENTCALLBACK\"><arguments><string>f&lt;&amp;&gt;!}}v{}!"
              L"</string></arguments></invoke>");
}

// With the variable route refused, both sendToMovie and callMovieFunction return false. In
// callback mode sendToMovie goes through sendXmlToMovie, which this fake always accepts.
TEST(MovieDelivery, VariableRouteReportsRefusalCallbackRouteDoesNot) {
    RecordingForm form(1);
    form.variableAccepted = false;
    EXPECT_FALSE(sendToMovie(form, L"f", L"x", L""));
    EXPECT_FALSE(callMovieFunction(form, L"f", L"x", L""));
    form.callbackMode = true;
    EXPECT_TRUE(sendToMovie(form, L"f", L"x", L""));
}

TEST(MovieDelivery, CallMovieFunctionIgnoresCallbackMode) {
    RecordingForm form(1);
    form.callbackMode = true;
    // Callback mode is set, yet the call still goes by variable.
    EXPECT_TRUE(callMovieFunction(form, L"tagged", L"a;b", L";"));
    EXPECT_EQ(form.sent, (std::vector<std::wstring>{var({L"tagged", L"a", L"b"})}));
}

// formId and the name "panel" build a fresh form; raise fires one builder; expected lists every
// line sent, in order.
struct BuilderCase {
    const char* name;
    int formId;
    std::function<void(RecordingForm&)> raise;
    std::vector<std::wstring> expected;
};

// The cases show the four values as clientWidth, clientHeight, width and height, in that order.
const FormSize kSize{300, 200, 316, 239};

// Most rows send the legacy function call first and the event record second; menu clicks send the
// record first. Form 0 is the only form whose minimize or restore also adds the matching App
// event.
std::vector<BuilderCase> builderCases() {
    return {
        {"FormChangeFocus true",
         3,
         [](RecordingForm& f) { formChangeFocus(f, true); },
         {var({L"onFormChangeFocus", L"panel", L"true"}),
          var({L"lyr.__dispatchEvent", L"FormChangeFocus", L"Application", L"",
               L"status<{p}>true"})}},
        {"FormChangeFocus false",
         3,
         [](RecordingForm& f) { formChangeFocus(f, false); },
         {var({L"onFormChangeFocus", L"panel", L"false"}),
          var({L"lyr.__dispatchEvent", L"FormChangeFocus", L"Application", L"",
               L"status<{p}>false"})}},
        {"AppChangeFocus",
         3,
         [](RecordingForm& f) { appChangeFocus(f, false); },
         {var({L"onAppChangeFocus", L"false"}), var({L"lyr.__dispatchEvent", L"AppChangeFocus",
                                                     L"Application", L"", L"status<{p}>false"})}},
        {"AppExit",
         3,
         [](RecordingForm& f) { appExit(f); },
         {var({L"onAppExit", L"true"}),
          var({L"lyr.__dispatchEvent", L"AppExit", L"Application", L"", L"status<{p}>true"})}},
        {"FormClose",
         3,
         [](RecordingForm& f) { formClose(f); },
         {var({L"onFormClose", L"true"}),
          var({L"lyr.__dispatchEvent", L"FormClose", L"Application", L"", L"status<{p}>true"})}},
        {"FormResize",
         3,
         [](RecordingForm& f) { formResize(f, kSize); },
         {var({L"onFormResize", L"panel", L"300", L"200", L"316", L"239"}),
          var({L"lyr.__dispatchEvent", L"FormResize", L"Application", L"",
               L"formname<{p}>panel<{!p!}>clientWidth<{p}>300<{!p!}>clientHeight<{p}>200"
               L"<{!p!}>width<{p}>316<{!p!}>height<{p}>239"})}},
        {"FormMaximize",
         3,
         [](RecordingForm& f) { formMaximize(f, kSize); },
         {var({L"onFormMaximize", L"panel", L"300", L"200", L"316", L"239"}),
          var({L"lyr.__dispatchEvent", L"FormMaximize", L"Application", L"",
               L"formname<{p}>panel<{!p!}>clientWidth<{p}>300<{!p!}>clientHeight<{p}>200"
               L"<{!p!}>width<{p}>316<{!p!}>height<{p}>239"})}},
        {"FormMinimize of another form",
         3,
         [](RecordingForm& f) { formMinimize(f, kSize); },
         {var({L"onFormMinimize", L"panel", L"300", L"200", L"316", L"239"}),
          var({L"lyr.__dispatchEvent", L"FormMinimize", L"Application", L"",
               L"formname<{p}>panel<{!p!}>clientWidth<{p}>300<{!p!}>clientHeight<{p}>200"
               L"<{!p!}>width<{p}>316<{!p!}>height<{p}>239"})}},
        {"FormMinimize of the main form adds AppMinimize",
         0,
         [](RecordingForm& f) { formMinimize(f, kSize); },
         {var({L"onFormMinimize", L"panel", L"300", L"200", L"316", L"239"}),
          var({L"lyr.__dispatchEvent", L"FormMinimize", L"Application", L"",
               L"formname<{p}>panel<{!p!}>clientWidth<{p}>300<{!p!}>clientHeight<{p}>200"
               L"<{!p!}>width<{p}>316<{!p!}>height<{p}>239"}),
          var({L"onAppMinimize", L"true"}),
          var({L"lyr.__dispatchEvent", L"AppMinimize", L"Application", L"", L"status<{p}>true"})}},
        {"FormRestore of the main form adds AppRestore",
         0,
         [](RecordingForm& f) { formRestore(f, kSize); },
         {var({L"onFormRestore", L"panel", L"300", L"200", L"316", L"239"}),
          var({L"lyr.__dispatchEvent", L"FormRestore", L"Application", L"",
               L"formname<{p}>panel<{!p!}>clientWidth<{p}>300<{!p!}>clientHeight<{p}>200"
               L"<{!p!}>width<{p}>316<{!p!}>height<{p}>239"}),
          var({L"onAppRestore", L"true"}),
          var({L"lyr.__dispatchEvent", L"AppRestore", L"Application", L"", L"status<{p}>true"})}},
        {"FormRestore of another form",
         5,
         [](RecordingForm& f) { formRestore(f, kSize); },
         {var({L"onFormRestore", L"panel", L"300", L"200", L"316", L"239"}),
          var({L"lyr.__dispatchEvent", L"FormRestore", L"Application", L"",
               L"formname<{p}>panel<{!p!}>clientWidth<{p}>300<{!p!}>clientHeight<{p}>200"
               L"<{!p!}>width<{p}>316<{!p!}>height<{p}>239"})}},
        {"FormReposition",
         3,
         [](RecordingForm& f) { formReposition(f, -8, 40); },
         {var({L"onFormReposition", L"panel", L"-8", L"40"}),
          var({L"lyr.__dispatchEvent", L"FormReposition", L"Application", L"",
               L"formname<{p}>panel<{!p!}>x<{p}>-8<{!p!}>y<{p}>40"})}},
        {"LeftHit",
         3,
         [](RecordingForm& f) { leftHit(f); },
         {var({L"onLeftHit", L"0", L"1"}),
          var({L"lyr.__dispatchEvent", L"LeftHit", L"Application", L"", L"status<{p}>true"})}},
        {"RightHit",
         3,
         [](RecordingForm& f) { rightHit(f); },
         {var({L"onRightHit", L"0", L"1"}),
          var({L"lyr.__dispatchEvent", L"RightHit", L"Application", L"", L"status<{p}>true"})}},
        {"TopHit",
         3,
         [](RecordingForm& f) { topHit(f); },
         {var({L"onTopHit", L"0", L"1"}),
          var({L"lyr.__dispatchEvent", L"TopHit", L"Application", L"", L"status<{p}>true"})}},
        {"BottomHit",
         3,
         [](RecordingForm& f) { bottomHit(f); },
         {var({L"onBottomHit", L"0", L"1"}),
          var({L"lyr.__dispatchEvent", L"BottomHit", L"Application", L"", L"status<{p}>true"})}},
        {"SplashClosed sends one empty argument",
         0,
         [](RecordingForm& f) { splashClosed(f); },
         {var({L"onSplashClosed", L""}),
          var({L"lyr.__dispatchEvent", L"SplashClosed", L"Application", L"", L"status<{p}>true"})}},
        {"Timer",
         3,
         [](RecordingForm& f) { timerTick(f, 7, 0); },
         {var({L"onAppTimer7", L"0"}),
          var({L"lyr.__dispatchEvent", L"Timer7", L"Application.Timer", L"", L"count<{p}>0"})}},
        {"DragDrop of two files",
         3,
         [](RecordingForm& f) {
             // The legacy call gets all paths as one argument joined by '|'. The record holds a
             // quoted array with backslashes doubled.
             dragDrop(f, {L"C:\\a b\\x.txt", L"D:\\y"});
         },
         {var({L"onDragDrop", L"C:\\a b\\x.txt|D:\\y"}),
          var({L"lyr.__dispatchEvent", L"DragDrop", L"Application", L"",
               L"files<{p}>[\"C:\\\\a b\\\\x.txt\",\"D:\\\\y\"]"})}},
        {"Main-menu click in function mode",
         3,
         [](RecordingForm& f) {
             f.mainMenuMode = L"function";
             // In function mode the legacy function is "on" plus the record type, and the caption
             // reduces to "Save_As___".
             menuClick(f, MenuKind::Main, L"&Save As...");
         },
         {var({L"lyr.__dispatchEvent", L"MenuClick_Save_As___", L"Menu.Main", L"",
               L"status<{p}>true"}),
          var({L"onMenuClick_Save_As___", L"true"})}},
        {"Context-menu click in variable mode",
         3,
         [](RecordingForm& f) {
             f.contextMenuMode = L"variable";
             // Variable mode sets "menu_" plus the item name to true, with no menu prefix in the
             // variable name.
             menuClick(f, MenuKind::Context, L"Open (x)");
         },
         {var({L"lyr.__dispatchEvent", L"ContextMenuClick_Open__x_", L"Menu.Context", L"",
               L"status<{p}>true"}),
          L"set:menu_Open__x_=true"}},
        {"Tray-menu click follows the form's tray mode, not the other modes",
         3,
         [](RecordingForm& f) {
             f.trayMenuMode = L"frame";
             f.mainMenuMode = L"variable";
             f.contextMenuMode = L"variable";
             // Frame mode jumps to the bare item name. Only trayMenuMode is consulted for a tray
             // click, even though the other modes are set.
             menuClick(f, MenuKind::Tray, L"a.b{c},\"d\"");
         },
         {var({L"lyr.__dispatchEvent", L"TrayMenuClick_a_b_c___d_", L"Menu.Tray", L"",
               L"status<{p}>true"}),
          L"label:a_b_c___d_"}},
        {"Tray-menu click with the creation-time (empty) tray mode sends the record only",
         3,
         [](RecordingForm& f) {
             f.mainMenuMode = L"function";
             // A form starts with an empty tray mode, which sends only the record, whatever the
             // main-menu mode is.
             menuClick(f, MenuKind::Tray, L"Show");
         },
         {var({L"lyr.__dispatchEvent", L"TrayMenuClick_Show", L"Menu.Tray", L"",
               L"status<{p}>true"})}},
        {"Tray-menu click in function mode",
         3,
         [](RecordingForm& f) {
             f.trayMenuMode = L"function";
             menuClick(f, MenuKind::Tray, L"Show");
         },
         {var({L"lyr.__dispatchEvent", L"TrayMenuClick_Show", L"Menu.Tray", L"",
               L"status<{p}>true"}),
          var({L"onTrayMenuClick_Show", L"true"})}},
        {"Menu click in normal mode sends the record only",
         3,
         [](RecordingForm& f) {
             f.contextMenuMode = L"function"; // another menu's mode
             // The main menu has no mode set, so only the record goes out even though the context
             // menu is in function mode.
             menuClick(f, MenuKind::Main, L"Quit");
         },
         {var({L"lyr.__dispatchEvent", L"MenuClick_Quit", L"Menu.Main", L"", L"status<{p}>true"})}},
        {"Menu modes compare exactly",
         3,
         [](RecordingForm& f) {
             f.mainMenuMode = L"Function";
             // "Function" with a capital letter is not function mode, so only the record goes out.
             menuClick(f, MenuKind::Main, L"Quit");
         },
         {var({L"lyr.__dispatchEvent", L"MenuClick_Quit", L"Menu.Main", L"", L"status<{p}>true"})}},
    };
}

TEST(EventBuilders, EachRowOfTheCatalogueSendsItsExactTexts) {
    for (const BuilderCase& c : builderCases()) {
        RecordingForm form(c.formId, L"panel");
        c.raise(form);
        EXPECT_EQ(form.sent, c.expected) << c.name;
    }
}

// Only the legacy call moves to the XML route; the record still goes by variable.
TEST(EventBuilders, CallbackModeMovesOnlyTheLegacyCallToTheCallbackRoute) {
    RecordingForm form(2, L"panel");
    form.callbackMode = true;
    formResize(form, kSize);
    EXPECT_EQ(form.sent,
              (std::vector<std::wstring>{
                  L"xml:<invoke name=\"LYRAS3EVENTCALLBACK\"><arguments><string>onFormResize"
                  L"!}}v{}!panel!}}v{}!300!}}v{}!200!}}v{}!316!}}v{}!239"
                  L"</string></arguments></invoke>",
                  var({L"lyr.__dispatchEvent", L"FormResize", L"Application", L"",
                       L"formname<{p}>panel<{!p!}>clientWidth<{p}>300<{!p!}>clientHeight<{p}>200"
                       L"<{!p!}>width<{p}>316<{!p!}>height<{p}>239"}),
              }));
}

// The legacy call splits its arguments at commas, so the name "a,b" becomes two arguments, while
// the record keeps it whole as one field value.
TEST(EventBuilders, CommaInFormNameSplitsTheLegacyCallNotTheRecord) {
    RecordingForm form(2, L"a,b");
    formReposition(form, 1, 2);
    EXPECT_EQ(form.sent, (std::vector<std::wstring>{
                             var({L"onFormReposition", L"a", L"b", L"1", L"2"}),
                             var({L"lyr.__dispatchEvent", L"FormReposition", L"Application", L"",
                                  L"formname<{p}>a,b<{!p!}>x<{p}>1<{!p!}>y<{p}>2"}),
                         }));
}

// An empty drop still sends both lines; the record carries an empty array.
TEST(EventBuilders, DropOfNoFilesGivesEmptyArray) {
    RecordingForm form(2);
    dragDrop(form, {});
    ASSERT_EQ(form.sent.size(), 2u);
    EXPECT_EQ(form.sent[1],
              var({L"lyr.__dispatchEvent", L"DragDrop", L"Application", L"", L"files<{p}>[]"}));
}

// Every ampersand is dropped, including a doubled one, and each space or punctuation character
// becomes '_'. So "(a), \"b\" {c}." maps character by character to "_a____b___c__", and an empty
// caption stays empty.
TEST(EventBuilders, MenuItemNames) {
    struct Case {
        std::wstring_view caption, name;
    } cases[] = {
        {L"&Save As...", L"Save_As___"},
        {L"&&x", L"x"},
        {L"(a), \"b\" {c}.", L"_a____b___c__"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuItemName(c.caption), c.name) << std::wstring(c.caption);
}

} // namespace
} // namespace lyr::events
