/*
 * Exercises the component host against real shared libraries, from registration to release. Most
 * tests register a library, which writes its keys to the settings store, then create an Object by
 * ProgID and call it, checking both results and stored keys. The failure tests write keys by hand
 * or damage files to break one step of that path at a time. Registration has to come before
 * creation, since the library is found through the stored keys. The library paths are macros that
 * must be defined by the build.
 */
#include "component/Component.h"
#include "testing/RecordingMessageSink.h"

#include "component/ComponentServer.h"
#include "desktop/Desktop.h"
#include "settings/SettingsStore.h"
#include "testing/SettingsRootTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <sys/wait.h>

namespace fs = std::filesystem;
using component::CallKind;
using component::CreateStatus;
using component::Object;
using component::Value;
using settings::Hive;
using settings::Key;
using settings::Status;

namespace {

constexpr const char* kEchoProgId = "SuiteTest.Echo";
constexpr const char* kEchoClassId = "{5B0F6C1E-2D7A-4E55-9C31-7A0C2B6E1F01}";

// A missing key gives the marker "<no key>", which equals no ProgID, class id or path used here,
// so a failed comparison shows at once that the key was absent.
std::string ReadDefault(std::string_view path) {
    Key key;
    if (Key::Open(Hive::ClassesRoot, path, key) != Status::Ok)
        return "<no key>";
    std::string value;
    key.GetString("", value);
    return value;
}

// Returns void because ASSERT_EQ needs that. A failed assertion leaves only this helper, not the
// calling test, though the test is still marked as failed.
void WriteDefault(std::string_view path, std::string_view value) {
    Key key;
    ASSERT_EQ(Key::Create(Hive::ClassesRoot, path, key), Status::Ok);
    ASSERT_EQ(key.SetString("", value), Status::Ok);
}

// Registers a ProgID by hand, pointing at any library.
void RegisterByHand(const std::string& progId, const std::string& classId, const std::string& library) {
    // Writes just the two links from ProgID to class id and from class id to library. No library
    // code runs, so the path may name a file that is missing, damaged or no component at all.
    WriteDefault(progId + "\\CLSID", classId);
    WriteDefault("CLSID\\" + classId + "\\InprocServer32", library);
}

class ComponentTest : public testsupport::SettingsRootTest {};

// Follows registration through the store in both directions, then checks that unregistering
// removes both top keys and that creation no longer finds the ProgID.
TEST_F(ComponentTest, RegisterWritesProgIdClassIdAndLibraryPath) {
    std::string error;
    ASSERT_EQ(component::RegisterLibrary(ECHO_COMPONENT, &error), 0) << error;
    EXPECT_EQ(ReadDefault(std::string(kEchoProgId) + "\\CLSID"), kEchoClassId);
    EXPECT_EQ(ReadDefault(std::string("CLSID\\") + kEchoClassId + "\\ProgID"), kEchoProgId);
    // The component stores its path with links resolved, so the expected path has to be made
    // canonical too.
    EXPECT_EQ(fs::path(ReadDefault(std::string("CLSID\\") + kEchoClassId + "\\InprocServer32")),
              fs::canonical(ECHO_COMPONENT));

    ASSERT_EQ(component::UnregisterLibrary(ECHO_COMPONENT, &error), 0) << error;
    Key key;
    EXPECT_EQ(Key::Open(Hive::ClassesRoot, kEchoProgId, key), Status::NotFound);
    EXPECT_EQ(Key::Open(Hive::ClassesRoot, std::string("CLSID\\") + kEchoClassId, key), Status::NotFound);
    Object object;
    EXPECT_EQ(component::Create(kEchoProgId, object), CreateStatus::NotRegistered);
}

TEST_F(ComponentTest, CreatedByProgIdAndCalledByDispatchId) {
    ASSERT_EQ(component::RegisterLibrary(ECHO_COMPONENT), 0);
    Object object;
    std::string error;
    // ProgIDs compare without case like every other name in the store.
    ASSERT_EQ(component::Create("suitetest.echo", object, &error), CreateStatus::Ok) << error;
    ASSERT_TRUE(object.IsValid());

    const Value numbers[] = {std::int32_t{40}, std::int32_t{2}};
    // Dispatch id 1 adds its two integers: 40 + 2 = 42. The -1 is what CallInt returns on failure,
    // so it must differ from the expected sum.
    EXPECT_EQ(object.CallInt(1, numbers, -1), 42);

    // Strings cross as bytes, NUL and non-ASCII included.
    const std::string text("a=b;\\c\n\0\xc3\xa9", 10);
    // The explicit length of 10 matters: built from the literal alone, the string would end at the
    // NUL after 7 bytes and the last two would never be tested.
    EXPECT_TRUE(object.PutString(2, text));
    EXPECT_EQ(object.GetString(2), text);

    Value result;
    EXPECT_TRUE(object.Invoke(2, CallKind::PropertyGet, {}, result));
    EXPECT_EQ(result, Value(text));
    // The span has length 0, so this is a property put without a value, which the component must
    // refuse.
    EXPECT_TRUE(object.Invoke(2, CallKind::PropertyPut, std::span<const Value>(numbers, 0), result) == false);
}

// Sends calls the echo component must refuse, including one that throws inside it, and checks that
// the object survives them and that a released object refuses calls as well.
TEST_F(ComponentTest, RefusedCallsFailWithoutResult) {
    ASSERT_EQ(component::RegisterLibrary(ECHO_COMPONENT), 0);
    Object object;
    ASSERT_EQ(component::Create(kEchoProgId, object), CreateStatus::Ok);

    struct Case {
        const char* label;
        std::int32_t dispId;
        CallKind kind;
        std::vector<Value> args;
    };
    const std::vector<Case> cases = {
        {"unknown dispatch id", 99, CallKind::Method, {}},
        {"too few arguments", 1, CallKind::Method, {std::int32_t{1}}},
        {"string where an integer is wanted", 1, CallKind::Method, {std::int32_t{1}, std::string("2")}},
        {"empty argument", 1, CallKind::Method, {std::int32_t{1}, std::monostate{}}},
        {"property called as a method", 2, CallKind::Method, {}},
        {"exception inside the component", 4, CallKind::Method, {}},
    };
    for (const auto& c : cases) {
        // The result starts as 5, so finding it empty afterwards proves that the failed call
        // cleared it.
        Value result = std::int32_t{5};
        EXPECT_FALSE(object.Invoke(c.dispId, c.kind, c.args, result)) << c.label;
        EXPECT_TRUE(std::holds_alternative<std::monostate>(result)) << c.label;
    }
    // A failed CallInt returns the caller's fallback. GetString has none and gives an empty
    // string, here because id 1 is a method and not a readable property.
    EXPECT_EQ(object.CallInt(99, {}, -7), -7);
    EXPECT_EQ(object.GetString(1), "");
    EXPECT_TRUE(object.IsValid()) << "a failed call leaves the object usable";

    // After Release the wrapper holds no object, yet calls on it still fail in the ordinary way:
    // false from Invoke and the fallback from CallInt.
    object.Release();
    EXPECT_FALSE(object.IsValid());
    Value result;
    EXPECT_FALSE(object.Invoke(1, CallKind::Method, {}, result));
    EXPECT_EQ(object.CallInt(1, {}, -3), -3);
}

// Two objects from one library must keep separate text, and moving a wrapper must carry its object
// along and leave the source invalid.
TEST_F(ComponentTest, ObjectsAreIndependentAndMovable) {
    ASSERT_EQ(component::RegisterLibrary(ECHO_COMPONENT), 0);
    Object first;
    Object second;
    ASSERT_EQ(component::Create(kEchoProgId, first), CreateStatus::Ok);
    ASSERT_EQ(component::Create(kEchoProgId, second), CreateStatus::Ok);
    first.PutString(2, "one");
    second.PutString(2, "two");
    EXPECT_EQ(first.GetString(2), "one");

    Object moved = std::move(first);
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(moved.GetString(2), "one");
    // Assigns over a wrapper that already holds an object, so the "one" object has to give way to
    // "two".
    moved = std::move(second);
    EXPECT_EQ(moved.GetString(2), "two");
}

TEST_F(ComponentTest, ComponentReachesTheProcessMessageSink) {
    ASSERT_EQ(component::RegisterLibrary(ECHO_COMPONENT), 0);
    Object object;
    ASSERT_EQ(component::Create(kEchoProgId, object), CreateStatus::Ok);
    desktop::RecordingMessageSink sink;
    desktop::SetMessageSink(&sink);
    const Value args[] = {std::string("conversion finished")};
    // The method returns the length of the text it logged: "conversion finished" has 10 + 1 + 8 =
    // 19 characters.
    EXPECT_EQ(object.CallInt(3, args, -1), 19);
    // The sink is a local variable, so it is detached before the test ends; otherwise the process
    // would keep a pointer to a destroyed object.
    desktop::SetMessageSink(nullptr);
    EXPECT_EQ(sink.logged, std::vector<std::string>{"conversion finished"});
}

TEST_F(ComponentTest, DirectlyLinkedComponentDoesNotAnswerForAnother) {
    // This test program links the refusing component; loading the echo component must still
    // reach the echo component's own class.
    EXPECT_STREQ(component::ModuleClass().progId, "SuiteTest.Refuse");
    ASSERT_EQ(component::RegisterLibrary(ECHO_COMPONENT), 0);
    // Had the library picked up this program's ModuleClass, the keys would have been written for
    // SuiteTest.Refuse and this would read "<no key>".
    EXPECT_EQ(ReadDefault(std::string(kEchoProgId) + "\\CLSID"), kEchoClassId);
    Object object;
    ASSERT_EQ(component::Create(kEchoProgId, object), CreateStatus::Ok);
    const Value numbers[] = {std::int32_t{1}, std::int32_t{2}};
    EXPECT_EQ(object.CallInt(1, numbers, -1), 3);
}

// Breaks one step of creation per ProgID: no registration, no library entry, a missing or
// unloadable file, no entry points, a relative path, and a class that makes no object. Each must
// give its own status and a sentence that names the cause.
TEST_F(ComponentTest, EachCreationFailureIsReported) {
    // This library registers normally; it fails only later, when an object is asked for.
    ASSERT_EQ(component::RegisterLibrary(REFUSING_COMPONENT), 0);
    RegisterByHand("SuiteTest.Missing", "{00000000-0000-0000-0000-000000000001}",
                   (m_root / "libgone.so").string());
    RegisterByHand("SuiteTest.Plain", "{00000000-0000-0000-0000-000000000002}", NOT_A_COMPONENT);
    RegisterByHand("SuiteTest.Damaged", "{00000000-0000-0000-0000-000000000003}",
                   (m_root / "damaged.so").string());
    // The file exists but cannot be loaded, unlike libgone.so, which is never created. Both end in
    // LibraryMissing, so only the error text tells them apart.
    std::ofstream(m_root / "damaged.so") << "not an ELF file";
    // Has a class id but no InprocServer32 key, so the lookup stops between class and library.
    WriteDefault("SuiteTest.NoLibrary\\CLSID", "{00000000-0000-0000-0000-000000000004}");
    // A relative path would be looked up from whatever folder the program runs in.
    RegisterByHand("SuiteTest.Relative", "{00000000-0000-0000-0000-000000000005}",
                   fs::relative(ECHO_COMPONENT).string());

    struct Case {
        const char* progId;
        CreateStatus expected;
        const char* cause; // a word the error sentence must hold
    };
    const Case cases[] = {
        {"SuiteTest.Unknown", CreateStatus::NotRegistered, "not registered"},
        {"", CreateStatus::NotRegistered, "not registered"},
        {"SuiteTest.NoLibrary", CreateStatus::NotRegistered, "no registered library"},
        {"SuiteTest.Missing", CreateStatus::LibraryMissing, "libgone.so"},
        {"SuiteTest.Damaged", CreateStatus::LibraryMissing, "cannot be loaded"},
        {"SuiteTest.Plain", CreateStatus::NoEntryPoints, "entry points"},
        {"SuiteTest.Relative", CreateStatus::LibraryMissing, "not absolute"},
        {"SuiteTest.Refuse", CreateStatus::CreateFailed, "could not create"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        Object object;
        std::string error;
        EXPECT_EQ(component::Create(c.progId, object, &error), c.expected);
        EXPECT_FALSE(object.IsValid());
        // The message must quote the ProgID as it was passed, which for the empty one means a bare
        // pair of quotes.
        EXPECT_NE(error.find(std::string("\"") + c.progId + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_EQ(component::Create(c.progId, object), c.expected) << "the error text is optional";
    }
}

// Registration calls into the library itself, so a missing file and a library without the entry
// points must both give a negative result. RTLD_NOLOAD returns a handle only for a library that is
// already loaded, so null at the end shows that the failed attempts closed theirs.
TEST_F(ComponentTest, RegisteringAWrongLibraryFails) {
    std::string error;
    EXPECT_LT(component::RegisterLibrary(m_root / "libgone.so", &error), 0);
    EXPECT_NE(error.find("libgone.so"), std::string::npos) << error;
    EXPECT_LT(component::RegisterLibrary(NOT_A_COMPONENT, &error), 0);
    EXPECT_NE(error.find("entry points"), std::string::npos) << error;
    EXPECT_LT(component::UnregisterLibrary(NOT_A_COMPONENT, &error), 0);
    // A library that turned out not to be a component is not kept loaded.
    EXPECT_EQ(::dlopen(NOT_A_COMPONENT, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(ComponentTest, RegistrationFailsWhenTheStoreIsDamaged) {
    // The folder may not exist yet, and without it the stream would silently write nothing and
    // leave no damaged file to find.
    fs::create_directories(m_root);
    std::ofstream(settings::HiveFile(Hive::ClassesRoot)) << "garbage\n";
    std::string error;
    EXPECT_LT(component::RegisterLibrary(ECHO_COMPONENT, &error), 0);
    // The cause has to travel from the settings status through the component's C error buffer into
    // this string.
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

// Gives the exit code, or -1 when the command did not end normally. Exit codes run from 0 to 255,
// so -1 cannot be mistaken for one.
int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the registration program as a separate process and then creates the object in this one, so
// the keys must really have reached the shared store. Exit code 0 means success, 1 a library that
// is no component, and 2 a wrong command line.
TEST_F(ComponentTest, RegistrationProgram) {
    // The single quotes keep a path with spaces together as one shell word.
    const std::string program = std::string("'") + REGCOMPONENT + "'";
    const std::string quiet = " >/dev/null 2>&1";
    EXPECT_EQ(RunCommand(program + " '" + ECHO_COMPONENT + "'" + quiet), 0);
    Object object;
    EXPECT_EQ(component::Create(kEchoProgId, object), CreateStatus::Ok);
    object.Release();

    EXPECT_EQ(RunCommand(program + " --unregister '" + ECHO_COMPONENT + "'" + quiet), 0);
    EXPECT_EQ(component::Create(kEchoProgId, object), CreateStatus::NotRegistered);

    EXPECT_EQ(RunCommand(program + " '" + NOT_A_COMPONENT + "'" + quiet), 1);
    EXPECT_EQ(RunCommand(program + quiet), 2);
    EXPECT_EQ(RunCommand(program + " --bogus '" + ECHO_COMPONENT + "'" + quiet), 2);
}

} // namespace

namespace {

// Covers a library with two classes, SuiteTest.Page.1 and SuiteTest.Control.1. The page refuses
// events and activation while the control accepts both, which shows that each ProgID leads to its
// own class.
TEST_F(ComponentTest, ControlClassesEventsActivationAndVerbs) {
    std::string error;
    ASSERT_EQ(component::RegisterLibrary(CONTROL_COMPONENT, &error), 0) << error;
    EXPECT_EQ(ReadDefault("SuiteTest.Page.1\\CLSID"), "{5B0F6C1E-2D7A-4E55-9C31-7A0C2B6E1F11}");
    Key marker;
    // This key belongs to neither ProgID; it must appear with registration and be gone after
    // unregistering.
    EXPECT_EQ(Key::Open(Hive::ClassesRoot, "SuiteTest.Marker", marker), Status::Ok);

    // Each ProgID makes its own class.
    Object page;
    ASSERT_EQ(component::Create("SuiteTest.Page.1", page), CreateStatus::Ok);
    EXPECT_EQ(page.CallInt(1, {}, -1), 2);
    EXPECT_FALSE(page.Advise([](std::int32_t, std::span<const Value>) {}));
    int parent = 0;
    // Starts as a non-null pointer, so the null expected below proves that the refused activation
    // overwrote it.
    void* window = &parent;
    EXPECT_FALSE(page.Activate(&parent, &window));
    EXPECT_EQ(window, nullptr);

    Object control;
    ASSERT_EQ(component::Create("SuiteTest.Control.1", control), CreateStatus::Ok);
    std::vector<std::pair<std::int32_t, std::vector<Value>>> events;
    ASSERT_TRUE(control.Advise([&](std::int32_t id, std::span<const Value> args) {
        // The arguments are only lent for the length of the callback, so the handler copies them
        // into its own vector.
        events.emplace_back(id, std::vector<Value>(args.begin(), args.end()));
    }));
    EXPECT_TRUE(control.PutString(1, "file.tif"));
    // Has to be an ASSERT, because the next lines read events[0].
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, 7);
    // Comparing whole vectors checks number, order and type of the arguments: first the text just
    // put, then the integer 4.
    EXPECT_EQ(events[0].second, (std::vector<Value>{std::string("file.tif"), std::int32_t{4}}));
    ASSERT_TRUE(control.Activate(&parent, &window));
    // `window` was null after the page's refusal, so this value can only come from the control's
    // activation.
    EXPECT_EQ(window, &parent);
    // The object's own answer comes back for each verb: -7 is accepted and 0 is refused.
    EXPECT_TRUE(control.DoVerb(-7, &parent));
    EXPECT_FALSE(control.DoVerb(0, &parent));
    // Disconnected: no more events reach the handler.
    ASSERT_TRUE(control.Advise(nullptr));
    control.PutString(1, "again");
    // The second put would have added another event, so a count still at 1 shows that the handler
    // is disconnected.
    EXPECT_EQ(events.size(), 1u);

    // `page` and `control` are still alive here. Unregistering works on the stored keys and does
    // not need the objects to be released first.
    ASSERT_EQ(component::UnregisterLibrary(CONTROL_COMPONENT, &error), 0) << error;
    EXPECT_EQ(Key::Open(Hive::ClassesRoot, "SuiteTest.Marker", marker), Status::NotFound);
    EXPECT_EQ(Key::Open(Hive::ClassesRoot, "SuiteTest.Page.1", marker), Status::NotFound);
}

} // namespace
