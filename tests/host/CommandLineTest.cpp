// The host program as a user runs it: exit codes, the lines a test script prints, and errors
// that name the file and the line. Each case runs the built program with the test's own
// registry file.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The code starts at -1, a value no case expects, so a pipe that cannot be opened shows up as a
// failed comparison instead of passing for success.
struct Outcome {
    int code = -1;
    std::string output; // stdout and stderr together
};

class HostProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's folder, and
        // clearing it first drops files left by a process that had the same id.
        dir_ = fs::temp_directory_path() / ("tavelo-host-cli-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the program under test opens the file.
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }

    Outcome Host(const std::string& args) {
        // Changing into the folder first lets the cases use bare file names. The args stay
        // unquoted so that the shell splits them into words, and 2>&1 folds the error messages
        // into the same pipe.
        const std::string command =
            "cd '" + dir_.string() + "' && TAVELO_REGISTRY='" + (dir_ / "registry.json").string() +
            "' TAVELO_LOCALE=en_US '" TAVELO_HOST_FILE "' " + args + " 2>&1";
        Outcome out;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return out;
        std::array<char, 4096> buffer{};
        // Reading until fread returns 0 drains the pipe before pclose waits, so a program with
        // much output cannot block on a full pipe.
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
            out.output.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        // WEXITSTATUS has a meaning only after a normal exit, so other endings stay -1.
        out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }

    fs::path dir_;
};

constexpr const char* Form = R"({
  "format": "tavelo-form", "version": 1,
  "form": { "name": "Form1", "caption": "Orders", "width": 4800, "height": 3600 },
  "controls": [
    { "progId": "Tavelo.DateBox", "name": "DateBox1",
      "extender": { "Left": 150, "Top": 150, "Width": 1800, "Height": 330,
                    "Visible": true, "TabIndex": 0, "TabStop": true },
      "properties": [ { "name": "DateFormat", "type": "String", "value": "dd/mm/yyyy" } ] } ] })";

// The codes fall into three groups: 0 for success, 1 for a failed check or a script error, 2 for
// misuse and for input that cannot be opened or loaded.
TEST_F(HostProgram, ExitCodesTellSuccessFailureAndMisuse) {
    Write("form.json", Form);
    Write("good.lua", "open('form.json')\ncheck(DateBox1 ~= nil, 'the box is there')\n");
    // The false check is the second check but stands on the third line of the script, hence "not
    // ok 2" together with "failing.lua:3".
    Write("failing.lua", "open('form.json')\ncheck(true, 'first')\ncheck(false, 'second')\n");
    Write("broken.lua", "open('form.json')\nDateBox1.Value = {}\n");
    Write("load.lua", "function Form_Load() print('loaded ' .. DateBox1.Name) end\n"
                      "function Form_Unload() print('unloading') end\n");
    // The stray word is on the third line, the 3 in "bad.json:3:".
    Write("bad.json", "{ \"format\": \"tavelo-form\",\n  \"version\": 1,\n  oops }");
    // This one is well-formed JSON, so it gets past the parser and fails later, when the unknown
    // class is to be created.
    Write("nothing.json", R"({ "format": "tavelo-form", "version": 1, "form": {},
        "controls": [ { "progId": "Tavelo.Missing", "name": "X", "extender": {},
        "properties": [] } ] })");

    struct Case {
        std::string args;
        int code;
        std::string says; // a piece of the output
    } cases[] = {
        {"", 2, "usage:"},
        {"frobnicate", 2, "unknown command frobnicate"},
        {"test", 2, "at least one script"},
        {"run", 2, "run takes one form file"},
        {"run form.json --png", 2, "--png needs a file name"},
        {"test good.lua", 0, "ok 1 - the box is there"},
        {"test good.lua failing.lua", 1, "not ok 2 - second (failing.lua:3)"},
        {"test broken.lua", 1, "broken.lua:2: runtime error 13"},
        {"test missing.lua", 2, "missing.lua: no such script"},
        {"run bad.json --headless", 2, "bad.json:3:"},
        {"run nothing.json --headless", 2, "runtime error 429"},
        {"run form.json --headless --script good.lua --png shot.png", 0, "screenshot:"},
        {"run form.json --headless --script failing.lua", 1, "not ok 2"},
        {"run form.json --headless --script load.lua", 0, "loaded DateBox1\nunloading\n"},
        {"design", 2, "design needs a form file"},
        {"design form.json --png x", 2, "unknown option --png"},
        {"design bad.json", 2, "bad.json:3:"},
    };
    for (const Case& c : cases) {
        const Outcome out = Host(c.args);
        // Many cases share code 2, so the code and the text are checked together to tell one
        // refusal from another.
        EXPECT_EQ(out.code, c.code) << c.args << "\n" << out.output;
        EXPECT_NE(out.output.find(c.says), std::string::npos) << c.args << "\n" << out.output;
    }
    // The picture comes from the case with --png shot.png, whose relative name resolves in the
    // folder the command changed into.
    EXPECT_TRUE(fs::exists(dir_ / "shot.png"));
}

TEST_F(HostProgram, TestPrintsOneLinePerCheckAndASummary) {
    Write("form.json", Form);
    Write("two.lua", "open('form.json')\ncheck(1 == 1, 'one')\ncheck(2 == 2, 'two')\n");
    const Outcome out = Host("test two.lua");
    EXPECT_EQ(out.code, 0) << out.output;
    // Both lines are searched for as one string, so the numbering, the order and the absence of
    // anything between them are checked at once.
    EXPECT_NE(out.output.find("ok 1 - one\nok 2 - two\n"), std::string::npos) << out.output;
    EXPECT_NE(out.output.find("2 checks passed, 0 failed, 0 script errors"), std::string::npos)
        << out.output;
}

TEST_F(HostProgram, RegistersUnregistersAndPrintsTheTypeLibrary) {
    EXPECT_EQ(Host("register").code, 0);
    EXPECT_TRUE(fs::exists(dir_ / "registry.json"));
    const Outcome idl = Host("typelib");
    EXPECT_EQ(idl.code, 0);
    EXPECT_NE(idl.output.find("library Tavelo"), std::string::npos);
    const Outcome md = Host("typelib --markdown");
    EXPECT_EQ(md.code, 0);
    EXPECT_NE(md.output.find("## DateBox"), std::string::npos) << md.output;
    EXPECT_NE(md.output.find("| Value | DATE | get/let | 0x6803001B |"), std::string::npos)
        << md.output;
    EXPECT_NE(md.output.find("| KeyDown | ByRef KeyCode As short, ByRef Shift As short |"),
              std::string::npos)
        << md.output;
    EXPECT_EQ(Host("unregister").code, 0);
    // A library path given on the command line that cannot be loaded counts as misuse, and the
    // message has to name that path.
    const Outcome wrong = Host("typelib /no/such/libtavelo.so");
    EXPECT_EQ(wrong.code, 2);
    EXPECT_NE(wrong.output.find("/no/such/libtavelo.so"), std::string::npos);
}

TEST_F(HostProgram, DemoRunsHeadlessAndSaysWhereThePictureIs) {
    const Outcome out = Host("demo --headless --png demo.png");
    EXPECT_EQ(out.code, 0) << out.output;
    EXPECT_NE(out.output.find("event log:"), std::string::npos);
    EXPECT_NE(out.output.find("DateBox1.Change"), std::string::npos);
    // The option was given a bare file name, yet the report must hold the full path, so the user
    // can find the picture from another folder.
    EXPECT_NE(out.output.find("screenshot: " + (dir_ / "demo.png").string()), std::string::npos)
        << out.output;
    EXPECT_TRUE(fs::exists(dir_ / "demo.png"));
}

} // namespace
