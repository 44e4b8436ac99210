// The host program, run as a user runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Starts the host program as a separate process and checks its exit status, standard output and
// standard error. A fixture gives a test its own temporary directory, helpers write input files
// there, and runs go through one spawn function that redirects the three standard streams and
// returns an Outcome. Output lands in fixed file names, so runs within a test follow one another
// and each replaces the last one's files. The tests expect exit 2 for refused arguments or input,
// exit 1 for an edit that the mapping refuses, and exit 0 otherwise. The child's environment is
// copied from environ, with the plug-in path replaced.
extern char **environ;

namespace {

// Namespace names are compared as plain strings, so these constants have to equal the host's own
// spelling byte for byte; the registrations test builds the same names separately.
constexpr const char *kOperNs = "http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper";
constexpr const char *kCfgNs = "http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-cfg";
constexpr const char *kOcNs = "http://openconfig.net/yang/platform";
constexpr const char *kNotAvailable =
    "ocplat-map: request translation is not available in this plug-in";

// A status of -1 goes with exited being false. That covers a signal, and also a program that could
// not be started or waited for, so a check for an exact status fails in those cases too.
struct Outcome {
    bool exited = false; // false: killed by a signal
    int status = -1;
    std::string out, err;

    // A final newline adds no empty line: "a\n" gives one line and "a\n\n" gives two. Text without
    // a final newline still counts as a line, so a count of one says nothing about how the line
    // ends.
    std::vector<std::string> err_lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    // Gives an empty string when nothing was written, because back() on an empty vector is
    // undefined. A comparison with the expected result line then simply fails.
    std::string last_err_line() const
    {
        auto lines = err_lines();
        return lines.empty() ? "" : lines.back();
    }
};

// Googletest uses this to print an Outcome streamed into a failed check. Both streams are cut at
// 2000 bytes, since some cases here pass ten million bytes through the host.
std::ostream &operator<<(std::ostream &os, const Outcome &o)
{
    return os << "exit " << o.status << (o.exited ? "" : " (signal)") << "\nstdout:\n"
              << o.out.substr(0, 2000) << "\nstderr:\n"
              << o.err.substr(0, 2000);
}

// A file that cannot be opened gives an empty string, the same as an empty file; no error is
// raised. Binary mode keeps the bytes as they were written.
std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Googletest builds a new object for each test, so directories are not shared and tests can run
// side by side in separate processes.
class Host : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An unset and an empty TMPDIR both fall back to /tmp; without the second check the
        // directory would be created at the root of the file system.
        const char *tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/ocplat-host-XXXXXX";
        // mkdtemp overwrites the six X characters in the string's own buffer, hence the writable
        // data(). dir_ is set only after success. On failure the assertion leaves SetUp, the test
        // body is skipped, and TearDown finds no files to remove.
        ASSERT_TRUE(mkdtemp(tmpl.data())) << tmpl;
        dir_ = tmpl;
    }

    void TearDown() override
    {
        // The list may hold a name several times, since each run adds stdout and stderr again. The
        // later unlink calls fail and their results are ignored, as with names that were
        // registered but not created.
        for (const std::string &f : files_)
            unlink(f.c_str());
        // rmdir removes nothing but an empty directory, so the files have to go first. A file made
        // in dir_ without path() would keep the directory in place.
        rmdir(dir_.c_str());
    }

    // Registers the name for removal without creating the file. Anything a test puts into the
    // directory should get its name here.
    std::string path(const std::string &name)
    {
        std::string p = dir_ + "/" + name;
        files_.push_back(p);
        return p;
    }

    std::string write(const std::string &name, const std::string &content)
    {
        std::string p = path(name);
        // The temporary stream is closed at the end of this statement, so the content is on file
        // before a host is started on it. Opening truncates, which lets loops reuse one name.
        // Inserting a std::string writes its full length, NUL bytes included.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

    // Runs the host with args; standard input from stdin_file.
    Outcome run(const std::vector<std::string> &args, const std::string &stdin_file = "/dev/null")
    {
        // The first element is both the program's argv[0] and the path that spawn executes.
        // posix_spawn does not search PATH, so it has to be a usable path.
        std::vector<std::string> argv{OCP_HOST_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return spawn(argv, stdin_file);
    }

    // Runs a shell script in which $HOST is the host program.
    Outcome run_sh(const std::string &script)
    {
        // The exit status of a pipeline is that of its last command, which is why the scripts put
        // $HOST last. A signal that kills the host may show up here as a shell status above 128
        // with exited still true, so tests using this function must check status as well.
        return spawn({"/bin/sh", "-c", script}, "/dev/null");
    }

    // Output goes to files instead of pipes, so a program that writes a lot cannot block on a full
    // pipe while this process waits for it to end.
    Outcome spawn(const std::vector<std::string> &args, const std::string &stdin_file)
    {
        std::string out = path("stdout"), err = path("stderr");
        // The plug-in path comes first and an inherited OCPLAT_PLUGIN is dropped, so the host sees
        // one value whatever the caller's environment holds. The 14 bytes compared include the
        // equals sign, so a longer variable name with the same beginning is kept.
        std::vector<std::string> env_text{std::string("OCPLAT_PLUGIN=") + OCP_PLUGIN_PATH,
                                          std::string("HOST=") + OCP_HOST_PATH};
        for (char **e = environ; *e; e++)
            if (strncmp(*e, "OCPLAT_PLUGIN=", 14) != 0)
                env_text.push_back(*e);
        // These arrays hold pointers into args and env_text, so they are filled after env_text is
        // complete: a later push_back could move the strings and leave the pointers dangling. Both
        // arrays need the closing null pointer, by which posix_spawn finds their end.
        std::vector<char *> argv, envp;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        for (std::string &e : env_text)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Standard input is redirected in every run, so a host that reads it cannot wait on the
        // terminal. With the default /dev/null it meets end of file at once.
        posix_spawn_file_actions_addopen(&fa, 0, stdin_file.c_str(), O_RDONLY, 0);
        // O_TRUNC empties the file left by an earlier run in the same test; otherwise a shorter
        // output would keep the tail of the longer one before it.
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        Outcome o;
        int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns an Outcome.
        EXPECT_EQ(rc, 0) << "cannot start " << argv[0];
        int ws = 0;
        // Waiting comes before reading: the output files are complete only when the program has
        // ended. There is no time limit here, so a host that hangs also hangs the test.
        if (rc == 0 && waitpid(pid, &ws, 0) == pid) {
            o.exited = WIFEXITED(ws);
            // WEXITSTATUS has a meaning only if WIFEXITED is true, so a killed program gets -1.
            o.status = o.exited ? WEXITSTATUS(ws) : -1;
        }
        o.out = slurp(out);
        o.err = slurp(err);
        return o;
    }

    // The file goes after the options, as the last argument. Its fixed name, input.xml, is part of
    // the messages that the tests compare.
    Outcome run_on(const std::vector<std::string> &args, const std::string &xml)
    {
        std::vector<std::string> full = args;
        full.push_back(write("input.xml", xml));
        return run(full);
    }

    std::string dir_;
    std::vector<std::string> files_;
};

// These files lie outside the temporary directory and are not registered with path(), so TearDown
// leaves them alone.
std::string example(const char *name)
{
    return std::string(OCP_EXAMPLES) + "/" + name;
}

// An empty part is found in every text. Cases with an empty mentions field rely on this to accept
// whatever message follows the location.
bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(Host, UsageErrorsExitTwoWithAMessage)
{
    // Two refusals have an accepted counterpart in ConfigLeafOptionsReachTheOperationBlock: reply
    // takes --config-leaf-mode 2, which request refuses here, and --config-leaf-options takes 0x1
    // but not 0x20000000. Keep the two tests in step when option ranges change.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"registrations", "extra"},
        {"capability"},
        {"capability", "a", "b"},
        {"capability", "--trace", "urn:x"},
        {"reply", "--bogus"},
        {"reply", "--op"},
        {"reply", "--op", "read-everything"},
        {"reply", "--op=-1"},
        {"reply", "--router-type", "seven"},
        {"reply", "--config-leaf-options", "0x20000000"},
        {"reply", "--trace=yes"},
        {"reply", "a.xml", "b.xml"},
        {"request", "--config-leaf-mode", "2"},
    };
    for (const auto &args : cases) {
        Outcome o = run(args);
        // The arguments are joined into a label, since the check itself would not say which case
        // failed.
        std::string shown;
        for (const auto &a : args)
            shown += a + " ";
        EXPECT_TRUE(o.exited) << shown << o;
        EXPECT_EQ(o.status, 2) << shown << o;
        EXPECT_FALSE(o.err.empty()) << shown;
        EXPECT_EQ(o.out, "") << shown;
    }
}

TEST_F(Host, HelpGoesToStandardOutput)
{
    Outcome o = run({"--help"});
    EXPECT_EQ(o.status, 0) << o;
    for (const char *part : {"registrations", "capability", "reply", "request", "--op",
                             "--config-leaf-options", "--router-type", "--trace", "--memdb", "-h"})
        EXPECT_TRUE(contains(o.out, part)) << part;
    Outcome short_form = run({"reply", "-h"});
    EXPECT_EQ(short_form.status, 0) << short_form;
    // The short form after a command has to print the same full text as --help, not a help text
    // for that command.
    EXPECT_EQ(short_form.out, o.out);
}

TEST_F(Host, UnreadableInputNamesTheFile)
{
    // Built from dir_ directly, since path() is for names that will need removing.
    std::string missing = dir_ + "/missing.xml";
    Outcome o = run({"reply", missing});
    EXPECT_EQ(o.status, 2) << o;
    EXPECT_EQ(o.err, missing + ": cannot read: No such file or directory\n");

    // On Linux a directory can be opened for reading and the read then fails with EISDIR, so this
    // case can get further than the missing file before it fails.
    o = run({"request", dir_});
    EXPECT_EQ(o.status, 2) << o;
    EXPECT_EQ(o.err, dir_ + ": cannot read: Is a directory\n");
}

TEST_F(Host, MalformedXmlNamesFileAndLine)
{
    std::string file = write("bad.xml", "<inventory>\n  <entities>\n</inventory>\n");
    Outcome o = run({"reply", file});
    EXPECT_EQ(o.status, 2) << o;
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The tests use this form throughout for prefixes.
    EXPECT_EQ(o.err.rfind(file + ":3: ", 0), 0u) << o;
    EXPECT_EQ(o.err_lines().size(), 1u) << o;

    // The argument "-" selects standard input, here the same file, and the message then has
    // <stdin> in place of a path.
    o = run({"request", "-"}, file);
    EXPECT_EQ(o.status, 2) << o;
    EXPECT_EQ(o.err.rfind("<stdin>:3: ", 0), 0u) << o;
}

TEST_F(Host, RootWithoutMappingTreeIsRefused)
{
    // A root is matched by namespace and name together, and by command. An inventory without a
    // namespace is refused, and so is a correctly named root given to the wrong direction:
    // components to reply, or the operational inventory to request.
    const struct {
        const char *command, *xml, *named;
    } cases[] = {
        {"reply", "<foo xmlns=\"urn:x\"/>", "{urn:x}foo"},
        {"reply", "<inventory><entities/></inventory>", "inventory (no namespace)"},
        {"reply", "<components xmlns=\"http://openconfig.net/yang/platform\"/>",
         "{http://openconfig.net/yang/platform}components"},
        {"request", "<components><component/></components>", "components (no namespace)"},
        {"request",
         "<inventory xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper\"/>",
         "{http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper}inventory"},
    };
    for (const auto &c : cases) {
        Outcome o = run_on({c.command}, c.xml);
        EXPECT_EQ(o.status, 2) << c.xml << o;
        EXPECT_EQ(o.err, dir_ + "/input.xml: no mapping tree for root element " + c.named + "\n")
            << o;
    }
}

TEST_F(Host, HostileInputNeverCrashes)
{
    std::string deep;
    for (int i = 0; i < 10000; i++)
        deep += "<entities>";
    for (int i = 0; i < 10000; i++)
        deep += "</entities>";
    // The last field is what the error must begin with after the directory. Where it ends in a
    // line number and colon, the wording that follows is left open.
    const struct {
        const char *what;
        std::string xml;
        const char *mentions;
    } refused[] = {
        {"deep nesting", std::string("<inventory xmlns=\"") + kOperNs + "\">" + deep + "</inventory>",
         "input.xml:1: "},
        {"unknown operation",
         std::string("<components xmlns=\"") + kOcNs +
             "\" xmlns:nc=\"urn:ietf:params:xml:ns:netconf:base:1.0\">\n"
             "<component nc:operation=\"frobnicate\"><name>A</name></component></components>",
         "input.xml:2: unknown operation \"frobnicate\""},
        {"document type declaration",
         std::string("<!DOCTYPE inventory [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
                     "<inventory xmlns=\"") +
             kOperNs + "\"><entities><entity><name>&b;</name></entity></entities></inventory>",
         "input.xml:1: a document type declaration is not accepted"},
        // An internal subset would turn this merge into a delete.
        {"attribute defaults of a DTD",
         std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE components [\n<!ATTLIST component "
                     "xmlns:nc CDATA \"urn:ietf:params:xml:ns:netconf:base:1.0\" "
                     "nc:operation CDATA \"delete\">]>\n<components xmlns=\"") +
             kOcNs + "\"><component><name>A</name></component></components>",
         "input.xml:2: a document type declaration is not accepted"},
        {"entity reference", std::string("<inventory xmlns=\"") + kOperNs +
                                 "\">\n<entities>\n<entity><name>&e;</name></entity>"
                                 "</entities></inventory>",
         "input.xml:3: "},
        {"undeclared prefix", "<x:inventory/>", "input.xml:1: "},
        {"control characters", std::string("<a>\x01\x02</a>"), "input.xml:1: "},
        {"invalid UTF-8", std::string("<inventory xmlns=\"") + kOperNs + "\">\n\n\xff\xfe</inventory>",
         "input.xml:3: Input is not proper UTF-8"},
        {"text over libxml2's limit",
         std::string("<inventory xmlns=\"") + kOperNs + "\"><entities><entity><name>" +
             std::string(10000001, 'x') + "</name></entity></entities></inventory>",
         "input.xml:1: the text of element name is longer than 10000000 bytes"},
    };
    for (const auto &c : refused) {
        // Both commands must give the same refusal, although a root in the table suits one of them
        // at most. These checks therefore have to come before the search for a mapping tree, or
        // the wrong command would report a missing tree instead.
        for (const char *command : {"reply", "request"}) {
            Outcome o = run_on({command}, c.xml);
            EXPECT_TRUE(o.exited) << c.what << o;
            EXPECT_EQ(o.status, 2) << c.what << o;
            EXPECT_EQ(o.err.rfind(dir_ + "/" + c.mentions, 0), 0u) << c.what << o;
            EXPECT_EQ(o.err_lines().size(), 1u) << c.what << o;
            EXPECT_EQ(o.out, "") << c.what;
        }
    }

    // A value of 10,000,000 bytes, libxml2's limit on one text node, is data like
    // any other (a value of 10 MiB was once taken too; it is over the limit).
    std::string huge(10000000, 'x');
    // Exactly at the limit, one byte less than the refused text in the table above, so the two
    // cases together fix the boundary.
    Outcome o = run_on({"reply"}, std::string("<inventory xmlns=\"") + kOperNs +
                                      "\"><entities><entity><name>" + huge +
                                      "</name></entity></entities></inventory>");
    EXPECT_TRUE(o.exited) << o.status;
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.last_err_line(), "result: 0x00000000 RC_OK");
    // The whole element is compared, so losing a single byte of the value on its way through the
    // host would fail the test.
    EXPECT_TRUE(contains(o.out, "<name>" + huge + "</name>"));
}

#if defined(__SANITIZE_ADDRESS__)
// The macro describes how this test program was built, while the limit it controls applies to the
// host. Both should be built with the same sanitizer setting.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Endless or binary input ends with one line and exit 2, having read a bounded
// amount into a bounded amount of memory. One case a test, so that the slow
// ones (ten million elements, two gigabytes of comments) run side by side.
struct EndlessCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    std::string script;
    const char *first_line; // of the fault
    const char *mentions;
};

// The single quotes are part of the string: they protect the double quotes and angle brackets from
// the shell. It must stay above the table, because globals in one source file are initialised in
// order of definition and the table reads it.
const std::string kOperStart = std::string("'<inventory xmlns=\"") + kOperNs + "\"><entities>'";

const EndlessCase kEndlessCases[] = {
    {"ZeroBytes", "$HOST reply /dev/zero", "/dev/zero:1: ", ""},
    {"Nesting", "yes '<entities>' | $HOST reply -", "<stdin>:257: ", "nested deeper than 256"},
    {"Elements", "{ echo " + kOperStart + "; yes '<x/>'; } | $HOST reply -", "<stdin>:10000000: ",
     "more than 10000000 elements"},
    {"Text", "{ echo " + kOperStart + "; yes 'xxxxxxxxxxxxxxxxxxxxxxx'; } | $HOST reply -",
     "<stdin>:416668: ", "longer than 10000000 bytes"},
    {"Markup", "{ printf '<inventory a=\"'; yes x; } | $HOST reply -", "<stdin>:1: ", ""},
    // Comments before the document element cost no memory: the byte limit ends them.
    {"Comments", "yes '<!-- " + std::string(200, 'c') + " -->' | $HOST request -", "<stdin>:",
     "the input is larger than 2147483647 bytes"},
    {"MemdbOfZeroBytes", "$HOST reply --memdb /dev/zero " + example("inventory-reply.xml"),
     "/dev/zero:1: ", "control byte \\x00 in the line"},
    {"MemdbOfOneEndlessLine",
     "yes x | tr -d '\\n' | $HOST reply --memdb - " + example("inventory-reply.xml"), "<stdin>:1: ",
     "line longer than 65536 bytes"},
};

// Names the case in test names, rather than dumping its bytes.
void PrintTo(const EndlessCase &c, std::ostream *os)
{
    *os << c.name;
}

// Host already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class EndlessInput : public Host, public ::testing::WithParamInterface<EndlessCase> {};

TEST_P(EndlessInput, StopsAtALimit)
{
    // The address sanitizer reserves far more address space than any limit here.
    std::string limit = kAddressSanitizer ? "" : "ulimit -v 3000000; ";
    const EndlessCase &c = GetParam();
    // ulimit -v counts units of 1024 bytes, so the shell and what it starts get a little under 3
    // GiB of address space apiece. A host that kept storing its input would run out of it and fail
    // the checks below.
    Outcome o = run_sh(limit + c.script);
    EXPECT_TRUE(o.exited) << o;
    EXPECT_EQ(o.status, 2) << o;
    EXPECT_EQ(o.err.rfind(c.first_line, 0), 0u) << o;
    EXPECT_TRUE(contains(o.err, c.mentions)) << o;
    // The commands feeding the pipe write to the same error file, so a single line also depends on
    // them ending silently when the host stops reading.
    EXPECT_EQ(o.err_lines().size(), 1u) << o;
    EXPECT_EQ(o.out, "");
}

// The function gives a test its case name instead of an index, as in
// Host/EndlessInput.StopsAtALimit/Nesting.
INSTANTIATE_TEST_SUITE_P(Host, EndlessInput, ::testing::ValuesIn(kEndlessCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Items go in line by line; a bad line is named, and bytes of a binary file are
// shown escaped and cut short, never as they are.
TEST_F(Host, MemdbLinesAreCheckedOneByOne)
{
    const std::string item = "/oper/memstat/node/100/show_mem node_mem_info_bag";
    const struct {
        const char *what;
        std::string text;
        std::string error; // after "FILE:"; empty: accepted
    } cases[] = {
        {"tabs and comments", "# c\n\n" + item + "\tSystemRAMMemory=1\t\n", ""},
        {"NUL byte", item + "\n" + item + std::string(" Sys\0temRAMMemory=1\n", 21),
         "2: control byte \\x00 in the line"},
        {"terminal escape", "\n\x1b[2J" + item + "\n", "2: control byte \\x1b in the line"},
        {"carriage return", item + "\r\n", "1: control byte \\x0d in the line"},
        {"binary path", "rel\xff\xfe node_mem_info_bag\n", "1: item path 'rel\\xff\\xfe' is not absolute"},
        {"long path", std::string(5000, 'p') + " node_mem_info_bag\n",
         "1: item path '" + std::string(64, 'p') + "...' is not absolute"},
        {"unknown format", "/a \xc3\xa9\n", "1: unknown record format '\\xc3\\xa9'"},
        {"twice", item + "\n\n" + item + "\n",
         "3: item /oper/memstat/node/100/show_mem already given at line 1"},
    };
    for (const auto &c : cases) {
        std::string file = write("items.memdb", c.text);
        Outcome o = run({"reply", "--memdb", file, example("inventory-reply.xml")});
        EXPECT_TRUE(o.exited) << c.what << o;
        if (c.error.empty()) {
            // The accepted file is judged by its status alone; what the item adds to the reply is
            // not checked here.
            EXPECT_EQ(o.status, 0) << c.what << o;
            continue;
        }
        EXPECT_EQ(o.status, 2) << c.what << o;
        EXPECT_EQ(o.err, file + ":" + c.error + "\n") << c.what;
        EXPECT_EQ(o.out, "") << c.what;
    }
}

TEST_F(Host, ReplyPrintsTheOpenConfigTreeAndTheResult)
{
    Outcome o = run({"reply", example("inventory-reply.xml")});
    EXPECT_EQ(o.status, 0) << o;
    EXPECT_EQ(o.out.rfind("<components xmlns=\"http://openconfig.net/yang/platform\"", 0), 0u)
        << o;
    for (const char *name : {"<name>Rack 0</name>", "<name>0/0</name>", "<name>0/0-Inlet Temp</name>"})
        EXPECT_TRUE(contains(o.out, name)) << name << o;
    // Comparing the whole of standard error also shows that no log, trace or handover line appears
    // without --trace.
    EXPECT_EQ(o.err, "result: 0x00000000 RC_OK\n");

    // Only an operational read maps the operational tree; from standard input too.
    o = run({"reply", "--op", "read-config"}, example("inventory-reply.xml"));
    EXPECT_EQ(o.status, 0) << o;
    // A read that maps nothing is still a success and prints this empty element, not empty output.
    EXPECT_EQ(o.out, "<data xmlns=\"urn:ocplat-map:host\"/>\n");
    EXPECT_EQ(o.last_err_line(), "result: 0x00000000 RC_OK");
}

TEST_F(Host, ConfigLeafOptionsReachTheOperationBlock)
{
    Outcome o = run({"reply", example("config-reply.xml")});
    EXPECT_EQ(o.status, 0) << o;
    EXPECT_TRUE(contains(o.out, "<name>0/1</name>")) << o;

    o = run({"reply", "--config-leaf-mode", "2", "--config-leaf-options=0x1",
             example("config-reply.xml")});
    EXPECT_EQ(o.status, 0) << o;
    // The same file gave an entry named 0/1 above, so the empty result must come from the two
    // options. They are written in both accepted forms, with a space and with an equals sign.
    EXPECT_EQ(o.out, "<data xmlns=\"urn:ocplat-map:host\"/>\n") << o;
}

TEST_F(Host, TraceShowsLogAndTraceLines)
{
    Outcome quiet = run({"reply", example("config-reply.xml")});
    EXPECT_FALSE(contains(quiet.err, "TESK")) << quiet;

    Outcome o = run({"reply", "--trace", example("config-reply.xml")});
    EXPECT_EQ(o.status, 0) << o;
    // Tracing may add lines to standard error but must leave the printed tree unchanged.
    EXPECT_EQ(o.out, quiet.out);
    auto lines = o.err_lines();
    size_t logs = 0, traces = 0;
    for (const auto &l : lines) {
        // The comparison result is added as 0 or 1. Lines are counted by their prefix, so the
        // wording of a log message can change without breaking the test.
        logs += l.rfind("TRC: TESK: ctx=", 0) == 0 || l.rfind("ERR: TESK: ctx=", 0) == 0;
        traces += l.rfind("#", 0) == 0 && contains(l, ": TRC: ");
    }
    EXPECT_GT(logs, 0u) << o;
    EXPECT_GT(traces, 0u) << o;
    // This is the function that the registrations table gives for tesk_map_reg_ocplatform_cfg, so
    // the trace shows that the expected row did the mapping.
    EXPECT_TRUE(contains(o.err, "ymap_xo_oc_plat_varnokzemzqinvmgrcfg_lvla_inventoryconfigurations"))
        << o;
    EXPECT_EQ(o.last_err_line(), "result: 0x00000000 RC_OK");
}

TEST_F(Host, RegistrationsPrintTheTableLineByLine)
{
    const std::string oc = "http://openconfig.net/yang/", native = "http://varnok.example/ns/yang/";
    const std::string platform = "ymap_ox_oc_plat_openconfigplatform_lvla_components";
    const std::string terminal = "ymap_ox_oc_optical_openconfigterminaldevice_lvla_terminaldevice";
    // Rows hold the varying parts; the loop below adds the common prefixes and suffixes. Here
    // primary is "1" on the first platform row and the first terminal-device row, and "0" on the
    // others.
    const struct {
        const char *function, *display, *native_module;
        bool terminal_device; // OpenConfig side terminal-device, else components
        const char *native_root, *xo;
        const char *primary;
    } table[] = {
        {"ocplatform_oper", "OC Platform oper tree", "Varnok-ZEM-ZQ-invmgr-oper", false,
         "inventory", "plat_varnokzemzqinvmgroper_lvla_inventory", "1"},
        {"ocplatform_cfg", "OC Platform cfg tree", "Varnok-ZEM-ZQ-invmgr-cfg", false,
         "inventory-configurations",
         "plat_varnokzemzqinvmgrcfg_lvla_inventoryconfigurations", "0"},
        {"oc_optical_varnok_terminal_device_cfg", "OC Optical varnok terminal device cfg tree",
         "Varnok-ZEM-ZQ-terminal-device-cfg", true, "logical-channels",
         "optical_varnokzemzqterminaldevicecfg_lvla_logicalchannels", "1"},
        {"oc_optical_pmengine", "OC Optical pmengine oper tree", "Varnok-ZEM-ZQ-pmengine-oper",
         true, "performance-management-history",
         "optical_varnokzemzqpmengineoper_lvla_performancemanagementhistory", "0"},
        {"oc_optical_varnok_terminal_device_oper", "OC Optical varnok terminal device oper tree",
         "Varnok-ZEM-ZQ-terminal-device-oper", true, "optical-interface",
         "optical_varnokzemzqterminaldeviceoper_lvla_opticalinterface", "0"},
        {"oc_optical_media_eth_oper", "OC Optical drivers media ether oper tree",
         "Varnok-ZEM-ZQ-drivers-media-eth-oper", true, "ethernet-interface",
         "optical_varnokzemzqdriversmediaethoper_lvla_ethernetinterface", "0"},
        {"oc_optical_otu_oper", "OC Optical otu oper tree", "Varnok-ZEM-ZQ-controller-otu-oper",
         true, "otu", "optical_varnokzemzqcontrollerotuoper_lvla_otu", "0"},
        {"oc_optical_odu_oper", "OC Optical odu oper tree", "Varnok-ZEM-ZQ-controller-odu-oper",
         true, "odu", "optical_varnokzemzqcontrolleroduoper_lvla_odu", "0"},
        {"oc_optical_ifmgr_augmentation", "OC Optical Config tree", "Varnok-ZEM-ZQ-ifmgr-cfg",
         false, "interface-configurations",
         "optical_varnokzemzqifmgrcfg_lvla_interfaceconfigurations", "0"},
        {"oc_optical_optics_augmentation", "OC Optical Optics oper tree",
         "Varnok-ZEM-ZQ-controller-optics-oper", false, "optics-oper",
         "optical_varnokzemzqcontrolleropticsoper_lvla_opticsoper", "0"},
        {"oc_optical_pmengine_augmentation", "OC Optical pmengine oper tree",
         "Varnok-ZEM-ZQ-pmengine-oper", false, "performance-management-history",
         "optical_varnokzemzqpmengineoper_lvla_performancemanagementhistory", "0"},
        {"oc_optical_varnok_terminal_device_cfg_augmentation",
         "OC Optical varnok terminal device cfg tree", "Varnok-ZEM-ZQ-terminal-device-cfg", false,
         "optical-channels", "optical_varnokzemzqterminaldevicecfg_lvla_opticalchannels", "0"},
        {"oc_trans_ifmgr", "OC Optical Config tree", "Varnok-ZEM-ZQ-ifmgr-cfg", false,
         "interface-configurations",
         "transceiver_varnokzemzqifmgrcfg_lvla_interfaceconfigurations", "0"},
        {"oc_trans_optics", "OC Optical Optics oper tree", "Varnok-ZEM-ZQ-controller-optics-oper",
         false, "optics-oper", "transceiver_varnokzemzqcontrolleropticsoper_lvla_opticsoper",
         "0"},
        {"oc_trans_pmengine", "OC Optical pmengine oper tree", "Varnok-ZEM-ZQ-pmengine-oper",
         false, "performance-management-history",
         "transceiver_varnokzemzqpmengineoper_lvla_performancemanagementhistory", "0"},
    };
    std::string expected;
    for (const auto &t : table) {
        std::string function = std::string("tesk_map_reg_") + t.function;
        bool callback = function == "tesk_map_reg_oc_optical_varnok_terminal_device_cfg";
        // Builds one tab-separated line. For the first row the function fields end in
        // ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory, followed by 0, 1 and a dash for
        // the missing callback.
        expected += function + "\t" + t.display + "\t" + native + t.native_module + "\t" + oc +
                    (t.terminal_device ? "terminal-device" : "platform") + "\t" + t.native_root +
                    "\t" + (t.terminal_device ? "terminal-device" : "components") + "\t" +
                    (t.terminal_device ? terminal : platform) + "\tymap_xo_oc_" + t.xo + "\t0\t" +
                    t.primary + "\t" +
                    // The initialisation's result, the stand-in's 0, closes that one line.
                    (callback ? "tesk_map_ocoptical_disable_cabability_cb\t0" : "-") + "\n";
    }
    Outcome o = run({"registrations"});
    EXPECT_EQ(o.status, 0) << o;
    // One comparison of the complete text checks the order and number of rows as well as their
    // fields.
    EXPECT_EQ(o.out, expected);
    EXPECT_EQ(o.err, "");
}

TEST_F(Host, CapabilityPrintsTheCallbacksAnswer)
{
    // The same terminal-device name is answered 0 for router type 0 and 1 for types 7 and 17, so
    // the type decides there, while platform gets 1 even for type 0.
    const struct {
        const char *router_type, *uri, *answer;
    } cases[] = {
        {"0", "http://openconfig.net/yang/terminal-device", "0\n"},
        {"0", "http://varnok.example/ns/yang/varnok-zq-openconfig-terminal-device-deviations", "0\n"},
        {"0", "http://openconfig.net/yang/platform", "1\n"},
        {"7", "http://openconfig.net/yang/terminal-device", "1\n"},
        {"17", "http://openconfig.net/yang/terminal-device", "1\n"},
    };
    for (const auto &c : cases) {
        Outcome o = run({"capability", "--router-type", c.router_type, c.uri});
        // The answer is in the output alone: the exit status is 0 for both answers.
        EXPECT_EQ(o.status, 0) << o;
        EXPECT_EQ(o.out, c.answer) << c.router_type << " " << c.uri;
    }
}

TEST_F(Host, HandoverToASiblingIsShown)
{
    // This root has two rows in the registrations table, one with an optical function and one with
    // a transceiver function, which makes a handover possible.
    Outcome o = run_on({"reply"}, "<interface-configurations "
                                  "xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-ifmgr-cfg\"/>");
    EXPECT_EQ(o.status, 0) << o;
    // A fatal check, because the next statement indexes the first line.
    ASSERT_EQ(o.err_lines().size(), 2u) << o;
    EXPECT_EQ(o.err_lines()[0].rfind(
                  "handover: ymap_xo_oc_optical_varnokzemzqifmgrcfg_lvla_interfaceconfigurations", 0),
              0u)
        << o;
}

TEST_F(Host, RequestPrintsTheNativeRequestAndTheResult)
{
    Outcome o = run({"request", "--op", "read-config", example("request-read-config.xml")});
    // Stops here when the plug-in reports that it cannot translate requests, so that one clear
    // message replaces a series of mismatches.
    ASSERT_NE(o.err, std::string(kNotAvailable) + "\n") << "the request walk is missing";
    EXPECT_EQ(o.status, 0) << o;
    EXPECT_EQ(o.out.rfind(std::string("<inventory-configurations xmlns=\"") + kCfgNs + "\">", 0),
              0u)
        << o;
    EXPECT_TRUE(contains(o.out, "<name>0/0</name>")) << o;
    EXPECT_EQ(o.last_err_line(), "result: 0x00000000 RC_OK");

    // An edit of an element the model does not have is refused, and names it.
    o = run_on({"request", "--op", "1"},
               std::string("<components xmlns=\"") + kOcNs + "\"><bogus/></components>");
    // The XML is well formed and its root has a mapping tree, so the refusal comes from the
    // translation itself and gives exit 1, not 2.
    EXPECT_EQ(o.status, 1) << o;
    auto lines = o.err_lines();
    // Needed before size() - 2 below, which would wrap round to a huge index if there were fewer
    // than two lines.
    ASSERT_GE(lines.size(), 2u) << o;
    EXPECT_EQ(lines[lines.size() - 2], "error-tag: bogus");
    EXPECT_EQ(lines.back(), "result: 0xaaf2ec00 RC_UNSUPPORTED_TAG");
}

} // namespace
