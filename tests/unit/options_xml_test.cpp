/*
 * Drives XMLNode through parsing, lookup, writing and saving, mostly on real files in a temporary
 * folder that each test creates for itself. Parser tests feed strings through a stream and look at
 * the resulting tree or the error text. Save tests put an old file in place, make writeDocument
 * succeed or fail, then compare the bytes, the folder's entries and sometimes mode and inode with
 * what was there before. Tests that need a mount, /dev/full or an ordinary account skip themselves
 * where the machine does not offer it.
 */
#include "options/xml_node.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixes the error type to XMLError so that tests compare plain text. The leading :: is needed
// because the unqualified name would find this wrapper before the global template.
std::string failureOf(const std::function<void()>& action) { return ::failureOf<XMLError>(action); }

// Names come in readdir order, which is unspecified, so a caller expecting more than one has to
// sort them. A folder that cannot be opened gives an empty list, which still fails a comparison
// with an expected name.
std::vector<std::string> directoryEntries(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// The stream ends with this call, while the returned tree lives on. A parse error passes straight
// through to the calling test.
std::unique_ptr<XMLNode> parsed(const std::string& input)
{
    std::istringstream stream(input);
    return std::make_unique<XMLNode>(stream);
}

// A temporary directory, optionally a small tmpfs of its own (root only), unmounted before
// the folder goes.
class TempDir {
public:
    // A destructor's body runs before its members are destroyed, so the unmount comes ahead of the
    // folder's own cleanup.
    ~TempDir()
    {
        if (mounted)
            umount(path.c_str());
    }
    // Returns false where mounting is not permitted, and callers then skip. Mount before writing
    // files: anything already in the folder would be hidden beneath the new file system.
    bool mountTmpfs(const char* options, unsigned long flags = 0)
    {
        mounted = mount("tmpfs", path.c_str(), "tmpfs", flags, options) == 0;
        return mounted;
    }
    // MS_REMOUNT changes the flags of the existing mount and keeps its files, so the old document
    // has to be written first. The mounted flag stays set and the destructor still unmounts.
    bool remountReadOnly()
    {
        return mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    std::string file(const std::string& name) const { return path + "/" + name; }

    // Must stay declared before path, which is initialised from it: members are initialised in
    // declaration order.
    const TempFolder folder{"kestrane_xml"};
    const std::string path = folder.path().string();
    bool mounted = false;
};

// Mixes what a round trip could damage: a mixed-case name, text with spaces at both ends, an
// element with neither text nor children, and two siblings of the same name whose order matters.
std::unique_ptr<XMLNode> sampleTree()
{
    auto root = std::make_unique<XMLNode>("Options");
    XMLNode& light = root->addChild("light");
    light.addChild("red", "0.5");
    light.addChild("Label", " two words ");
    root->addChild("empty");
    XMLNode& list = root->addChild("list");
    list.addChild("point", "1");
    list.addChild("point", "2");
    return root;
}

// Walks both trees in step. Names are compared after upper-casing the written one, because reading
// upper-cases them; text has to match exactly.
void expectSameTreeUpperCased(const XMLNode& written, const XMLNode& read)
{
    EXPECT_EQ(XMLNode::toUpperCase(written.getName()), read.getName());
    EXPECT_EQ(written.getText(), read.getText());
    // Has to be an ASSERT: the loop below tests the end of one list and advances both iterators,
    // so unequal sizes would run past the shorter one.
    ASSERT_EQ(written.getChildren().size(), read.getChildren().size()) << written.getName();
    auto a = written.getChildren().begin();
    auto b = read.getChildren().begin();
    for (; a != written.getChildren().end(); ++a, ++b)
        expectSameTreeUpperCased(**a, **b);
}

}   // namespace

TEST(XmlDocument, WrittenTreeReadsBackWithUpperCaseNames)
{
    TempDir dir;
    const auto tree = sampleTree();
    XMLNode::writeDocument(dir.file("doc.xml"), *tree);
    XMLNode read;
    XMLNode::readDocument(dir.file("doc.xml"), read);
    expectSameTreeUpperCased(*tree, read);
    // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
    // test. The declaration ends in CRLF and the elements in LF, and the root is written as
    // "Options": names change case on reading, not on writing.
    EXPECT_EQ(readFile(dir.file("doc.xml")).rfind("<?xml version=\"1.0\"?>\r\n<Options>\n", 0), 0u);
    EXPECT_EQ(directoryEntries(dir.path), std::vector<std::string>{"doc.xml"});
}

TEST(XmlDocument, LookupIgnoresTheCaseOfTheFile)
{
    for (const char* spelling : {"camera", "CAMERA", "CaMeRa"}) {
        // The end tag </x> matches none of the spellings, which works because an end tag closes
        // whatever element is open.
        const auto root = parsed(std::string("<r><") + spelling + ">z</x></r>");
        for (const char* query : {"camera", "Camera", "CAMERA"}) {
            ASSERT_NE(root->findChild(query), nullptr) << spelling << " / " << query;
            EXPECT_EQ(root->findChild(query)->getText(), "z");
        }
        EXPECT_EQ(root->findChildren("cAmErA").size(), 1u);
    }
    // A tree built in code keeps its names: only upper-case ones are found.
    XMLNode built("r");
    built.addChild("camera");
    built.addChild("CAMERA", "upper");
    ASSERT_NE(built.findChild("camera"), nullptr);
    // The text shows which child was found. "camera" was added first and has no text, so getting
    // "upper" means the query was upper-cased while the stored names were compared as they are.
    EXPECT_EQ(built.findChild("camera")->getText(), "upper");
    EXPECT_TRUE(built.findChildren("nothing").empty());
}

struct ParseCase {
    const char* input;
    const char* name;
    const char* text;
    const char* children;   // child names, comma separated
};

TEST(XmlParse, FollowsTheSubsetRules)
{
    // In the first row the "1" and "3" around the child join to "13", while "2" stays with B. Line
    // breaks and tabs in text vanish without a separator, giving "line oneline two", but spaces
    // stay. In the fourth row </zzz> closes b and </qqq> closes a. Text ahead of the root tag is
    // kept too: " pre" and "post" become " prepost".
    const ParseCase cases[] = {
        {"<A>1<B>2</B>3</A>", "A", "13", "B"},
        {"<a>  spaced  text </a>", "A", "  spaced  text ", ""},
        {"<a>\n\tline one\r\n\tline two\n</a>", "A", "line oneline two", ""},
        {"<a><b>x</zzz></qqq>", "A", "", "B"},            // end tags close what is open
        {"<a key=\"v\">t</a>", "A KEY=\"V\"", "t", ""},   // attributes are part of the name
        {"<a><b/><c>1</c></b></a>", "A", "", "B/"},       // self-closing not recognised
        {"<a>&amp;</a>", "A", "&amp;", ""},
        {"<a><>e</></a>", "A", "", ""},   // an empty child name
        {" pre\n<a>post</a>", "A", " prepost", ""},
        {"<a\tb>x</a>", "A\tB", "x", ""},   // tag content kept whole
        {"<a><b><c></c></b><d></d></a>", "A", "", "B,D"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.input);
        const auto node = parsed(c.input);
        EXPECT_EQ(node->getName(), c.name);
        EXPECT_EQ(node->getText(), c.text);
        std::string names;
        for (const auto& child : node->getChildren())
            names += (names.empty() ? "" : ",") + child->getName();
        EXPECT_EQ(names, c.children);
    }
    // <b/> opens an element named "B/", so <c> lands inside it; </c> closes c and </b> closes
    // "B/". That makes C a grandchild of the root.
    EXPECT_EQ(
        parsed("<a><b/><c>1</c></b></a>")->getChildren().front()->getChildren().front()->getName(), "C");
}

TEST(XmlParse, StopsAfterTheRootEndTag)
{
    // The parser must not read beyond the root's closing bracket, so that the next extraction from
    // the same stream still finds "rest" complete.
    std::istringstream stream("<a>1</a>rest");
    XMLNode node(stream);
    std::string rest;
    stream >> rest;
    EXPECT_EQ(rest, "rest");
}

TEST(XmlParse, EveryTruncationFailsWithBadFile)
{
    const std::string document = "<root>\n\t<child>text</child>\n\t<other>\n\t</other>\n</root>";
    // The loop runs from the empty string up to one character short of the whole. Even that last
    // prefix fails, because the root's end tag still lacks its ">".
    for (size_t length = 0; length < document.size(); ++length) {
        std::istringstream stream(document.substr(0, length));
        EXPECT_EQ(failureOf([&] { XMLNode node(stream); }), "bad file") << "length " << length;
    }
    // The text is complete here, but a stream already in the failed state delivers nothing, and
    // that is reported like a truncated file.
    std::istringstream failed(document);
    failed.setstate(std::ios::failbit);
    EXPECT_EQ(failureOf([&] { XMLNode node(failed); }), "bad file");
}

TEST(XmlParse, DeepNestingNeitherRecursesNorLeavesAnythingOpen)
{
    // Deep enough that one stack frame per level, in parsing or in destroying the tree, would be
    // likely to overflow the stack.
    const int depth = 300000;
    std::string deep;
    for (int i = 0; i < depth; ++i)
        deep += "<n>";
    deep += "core";
    {
        // The constructor throws with 300000 elements still open, so the half-built chain has to
        // be released without recursion as well.
        std::istringstream truncated(deep);
        EXPECT_EQ(failureOf([&] { XMLNode node(truncated); }), "bad file");
    }
    for (int i = 0; i < depth; ++i)
        deep += "</n>";
    const auto root = parsed(deep);
    const XMLNode* node = root.get();
    // Starts at 1 because the root is itself one of the 300000 elements; the loop then takes
    // 299999 steps down to the innermost, which holds "core".
    int levels = 1;
    while (!node->getChildren().empty()) {
        node = node->getChildren().front().get();
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(node->getText(), "core");
}

TEST(XmlWrite, LayoutOfTextAndGroupElements)
{
    XMLNode r("r");
    r.addChild("c", "1");
    std::ostringstream out;
    // The second argument is the indentation in tabs. Starting from 0, the root's tags have none
    // and its child gets one. An element with text goes on a single line.
    r.write(out, 0);
    EXPECT_EQ(out.str(), "<r>\n\t<c>1</c>\n</r>\n");

    std::ostringstream empty;
    // An element with neither text nor children still gets its two tags on separate lines, both
    // indented by the two tabs asked for.
    XMLNode("e").write(empty, 2);
    EXPECT_EQ(empty.str(), "\t\t<e>\n\t\t</e>\n");

    TempDir dir;
    XMLNode::writeDocument(dir.file("r.xml"), r);
    EXPECT_EQ(readFile(dir.file("r.xml")), "<?xml version=\"1.0\"?>\r\n<r>\n\t<c>1</c>\n</r>\n");
}

TEST(XmlDocument, ReadFailures)
{
    TempDir dir;
    XMLNode root;
    EXPECT_EQ(failureOf([&] { XMLNode::readDocument(dir.file("missing.xml"), root); }), "LoadError");
    // On Linux a folder can be opened for reading and fails at the first read, so this takes a
    // different path from the missing file and must end in the same error.
    EXPECT_EQ(failureOf([&] { XMLNode::readDocument(dir.path, root); }), "LoadError");

    // The declaration has to be on the first line and near its start. In "beyond 255" the 255
    // spaces push "<?xml" to offset 255, which is too late to count.
    const std::pair<const char*, std::string> notXml[] = {
        {"empty", ""},
        {"second line", "\n<?xml version=\"1.0\"?>\n<a>1</a>"},
        {"beyond 255", std::string(255, ' ') + "<?xml?>\n<a>1</a>"},
        {"plain", "<a>1</a>"},
    };
    for (const auto& [label, content] : notXml) {
        writeFile(dir.file("n.xml"), content);
        XMLNode node;
        EXPECT_EQ(failureOf([&] { XMLNode::readDocument(dir.file("n.xml"), node); }), "Not a XML file!")
            << label;
    }

    // The first line is valid, so the failure comes from the parser, which meets the end of input
    // inside "</b".
    writeFile(dir.file("t.xml"), "<?xml version=\"1.0\"?>\r\n<a><b>1</b");
    EXPECT_EQ(failureOf([&] { XMLNode::readDocument(dir.file("t.xml"), root); }), "bad file");
}

TEST(XmlDocument, FirstLineIsDiscardedWholeHoweverLong)
{
    TempDir dir;
    // The first line is 521 characters, 21 of declaration and 500 of "<". Any remainder of it
    // handed to the parser would spoil the root's name.
    writeFile(dir.file("long.xml"), "<?xml version=\"1.0\"?>" + std::string(500, '<') + "\n<a>1</a>");
    XMLNode root;
    XMLNode::readDocument(dir.file("long.xml"), root);
    EXPECT_EQ(root.getName(), "A");
    EXPECT_EQ(root.getText(), "1");
}

// ---- saving never loses the previous file ----

class XmlSave : public ::testing::Test {
protected:
    const std::string oldContent = "<?xml version=\"1.0\"?>\r\n<old>\n</old>\n";

    // Each child is written as a line of 25 bytes, so the document comes to about 500,000 bytes.
    // That exceeds both the 64k file system and the 4096-byte limit used below, so those saves run
    // out of room partway.
    void SetUp() override
    {
        for (int i = 0; i < 20000; ++i)
            bigTree.addChild("value", "0.123456");
    }
    XMLNode bigTree{"big"};

    // The named file must already hold oldContent and be alone in the folder. Checks that the save
    // reports its error, that the bytes are unchanged and that no second entry remains.
    void expectSaveErrorKeepsOld(const TempDir& dir, const std::string& name)
    {
        EXPECT_EQ(failureOf([&] { XMLNode::writeDocument(dir.file(name), bigTree); }), "SaveError");
        EXPECT_EQ(readFile(dir.file(name)), oldContent);
        EXPECT_EQ(directoryEntries(dir.path), std::vector<std::string>{name}) << "temporary file left";
    }
};

TEST_F(XmlSave, ReplacesTheFileOnSuccess)
{
    TempDir dir;
    writeFile(dir.file("o.xml"), oldContent);
    XMLNode::writeDocument(dir.file("o.xml"), XMLNode("new"));
    EXPECT_EQ(readFile(dir.file("o.xml")), "<?xml version=\"1.0\"?>\r\n<new>\n</new>\n");
    EXPECT_EQ(directoryEntries(dir.path), std::vector<std::string>{"o.xml"});
}

TEST_F(XmlSave, FullFileSystemKeepsTheOldFile)
{
    TempDir dir;
    // Room enough for the small old file, but not for the 500,000 bytes of the big tree. The mount
    // comes before writeFile so that the old file lies on the small file system.
    if (!dir.mountTmpfs("size=64k"))
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    writeFile(dir.file("o.xml"), oldContent);
    expectSaveErrorKeepsOld(dir, "o.xml");
}

TEST_F(XmlSave, WriteErrorKeepsTheOldFile)
{
    TempDir dir;
    writeFile(dir.file("o.xml"), oldContent);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that the save can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Copying the saved limits leaves the hard limit alone, so the soft one can be raised again
    // afterwards without privileges.
    rlimit small = saved;
    small.rlim_cur = 4096;   // the write of the big document fails with EFBIG
    setrlimit(RLIMIT_FSIZE, &small);
    expectSaveErrorKeepsOld(dir, "o.xml");
    // The limit and the signal handler belong to the whole process and would affect later tests.
    // The helper above uses EXPECT, so a failed check does not stop these lines from running.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
}

TEST_F(XmlSave, ReadOnlyDirectoryKeepsTheOldFile)
{
    TempDir dir;
    // Root is not held back by permission bits, so it needs a read-only mount, while for other
    // users mode 0555 is enough. In both branches the old file is written before the folder is
    // closed to writing.
    if (geteuid() == 0) {
        if (!dir.mountTmpfs("size=1m"))
            GTEST_SKIP() << "root ignores permissions and no tmpfs can be mounted";
        writeFile(dir.file("o.xml"), oldContent);
        ASSERT_TRUE(dir.remountReadOnly());
    } else {
        writeFile(dir.file("o.xml"), oldContent);
        ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);
    }
    expectSaveErrorKeepsOld(dir, "o.xml");
    // Without write permission on the folder an ordinary user could not delete the file in it
    // during cleanup. On the read-only mount this call fails, which does no harm because the
    // destructor unmounts it.
    chmod(dir.path.c_str(), 0755);
}

TEST_F(XmlSave, UnopenableTargetsFail)
{
    EXPECT_EQ(failureOf([] { XMLNode::writeDocument("/nonexistent_dir_kestrane/o.xml", XMLNode("x")); }),
        "SaveError");
    TempDir dir;
    EXPECT_EQ(failureOf([&] { XMLNode::writeDocument(dir.path, XMLNode("x")); }), "SaveError");
}

TEST_F(XmlSave, FullDeviceFailsAndStaysADevice)
{
    struct stat before;
    if (stat("/dev/full", &before) != 0)
        GTEST_SKIP() << "no /dev/full";
    // Writing to /dev/full fails with "no space left". The checks below make sure that the node
    // was not replaced by a regular file: it must still be a character device with the same device
    // number.
    EXPECT_EQ(failureOf([] { XMLNode::writeDocument("/dev/full", XMLNode("x")); }), "SaveError");
    struct stat after;
    ASSERT_EQ(stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(before.st_rdev, after.st_rdev);
}

TEST_F(XmlSave, SymbolicLinkKeepsPointingAtTheNewContent)
{
    TempDir dir;
    writeFile(dir.file("real.xml"), oldContent);
    // The target is relative and so resolves from the link's own folder.
    ASSERT_EQ(symlink("real.xml", dir.file("link.xml").c_str()), 0);
    XMLNode::writeDocument(dir.file("link.xml"), XMLNode("new"));
    struct stat info;
    // lstat examines the link itself; stat would follow it and report a regular file either way.
    ASSERT_EQ(lstat(dir.file("link.xml").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readFile(dir.file("real.xml")), "<?xml version=\"1.0\"?>\r\n<new>\n</new>\n");
}

// ---- saving as an ordinary user ----

namespace {

// The values are not negative, which keeps them apart from the -1 that the tests below take to
// mean that privileges could not be dropped.
enum SaveOutcome { Saved = 0, Refused = 1, OtherFailure = 2 };

// Turns the exception into a number that can be returned through ordinary_user::run. An XMLError
// with any text other than "SaveError" counts as OtherFailure, so it cannot pass for a refusal.
int saveOutcome(const std::string& path)
{
    try {
        XMLNode::writeDocument(path, XMLNode("new"));
    } catch (const XMLError& error) {
        return std::string(error.what()) == "SaveError" ? Refused : OtherFailure;
    }
    return Saved;
}

// Inode and link count show what the content cannot: whether the file is still the same one or a
// new one under the old name.
struct FileState {
    std::string content;
    mode_t mode;
    ino_t inode;
    nlink_t links;
};

FileState stateOf(const std::string& path)
{
    struct stat info { };
    stat(path.c_str(), &info);
    // The mask drops the file type from st_mode, so the result compares directly with values such
    // as 0444.
    return {readFile(path), info.st_mode & 07777, info.st_ino, info.st_nlink};
}

// A folder the ordinary user may write to, holding o.xml of theirs with the given mode.
void prepare(const TempDir& dir, uid_t uid, gid_t gid, mode_t mode, const std::string& content)
{
    ASSERT_EQ(chown(dir.path.c_str(), uid, gid), 0);
    writeFile(dir.file("o.xml"), content);
    ASSERT_EQ(chown(dir.file("o.xml").c_str(), uid, gid), 0);
    // The mode comes last: 0444 set earlier would stop writeFile if the test itself runs as that
    // user.
    ASSERT_EQ(chmod(dir.file("o.xml").c_str(), mode), 0);
}

}   // namespace

// A file the user may not write is never replaced, although its folder would let a new file be
// renamed over it: SaveError, the same bytes, mode, inode and links, and no temporary file.
TEST_F(XmlSave, ReadOnlyFileOfAnOrdinaryUserIsRefusedAndKept)
{
    const passwd* user = ordinary_user::account();
    if (user == nullptr || user->pw_uid == 0)
        GTEST_SKIP() << "no ordinary user to run as";
    TempDir dir;
    prepare(dir, user->pw_uid, user->pw_gid, 0444, oldContent);
    // The second name raises the link count to 2. A file renamed over o.xml would have another
    // inode and a count of 1.
    ASSERT_EQ(link(dir.file("o.xml").c_str(), dir.file("link.xml").c_str()), 0);
    const FileState before = stateOf(dir.file("o.xml"));
    ASSERT_EQ(before.links, 2u);

    const int outcome = ordinary_user::run([&] { return saveOutcome(dir.file("o.xml")); });
    if (outcome == -1)
        GTEST_SKIP() << "could not drop privileges to " << user->pw_name;
    EXPECT_EQ(outcome, Refused);

    const FileState after = stateOf(dir.file("o.xml"));
    EXPECT_EQ(after.content, oldContent);
    EXPECT_EQ(after.mode, 0444u);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.links, 2u);
    std::vector<std::string> entries = directoryEntries(dir.path);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"link.xml", "o.xml"})) << "temporary file left";
}

// A file the user may write is replaced atomically and keeps its mode: 0600 stays 0600 (and a
// group- or world-readable file does not become private, or the other way round).
TEST_F(XmlSave, WritableFileOfAnOrdinaryUserKeepsItsMode)
{
    const passwd* user = ordinary_user::account();
    if (user == nullptr || user->pw_uid == 0)
        GTEST_SKIP() << "no ordinary user to run as";
    // None of these equals the 0644 that a new file gets under umask 022, so a matching mode must
    // have been carried over from the old file.
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        prepare(dir, user->pw_uid, user->pw_gid, mode, oldContent);
        const int outcome = ordinary_user::run([&] {
            umask(022);   // a new file would be 0644
            return saveOutcome(dir.file("o.xml"));
        });
        if (outcome == -1)
            GTEST_SKIP() << "could not drop privileges to " << user->pw_name;
        EXPECT_EQ(outcome, Saved);
        const FileState after = stateOf(dir.file("o.xml"));
        EXPECT_EQ(after.content, "<?xml version=\"1.0\"?>\r\n<new>\n</new>\n");
        EXPECT_EQ(after.mode, mode);
        struct stat info { };
        ASSERT_EQ(stat(dir.file("o.xml").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, user->pw_uid);
        EXPECT_EQ(directoryEntries(dir.path), std::vector<std::string>{"o.xml"});
    }
}

// Saving onto a FIFO without a reader fails at once instead of waiting for one.
TEST_F(XmlSave, FifoWithoutReaderFailsWithoutBlocking)
{
    TempDir dir;
    // Opening a FIFO for writing normally waits until somebody opens it for reading. Nobody does
    // here, so a blocking open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(dir.file("fifo.xml").c_str(), 0644), 0);
    EXPECT_EQ(failureOf([&] { XMLNode::writeDocument(dir.file("fifo.xml"), XMLNode("x")); }), "SaveError");
    struct stat info { };
    ASSERT_EQ(stat(dir.file("fifo.xml").c_str(), &info), 0);
    // Still a FIFO, so the failed save did not put a regular file in its place.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}
