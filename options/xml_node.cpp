#include "options/xml_node.h"

#include "files/regular_file.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every read of parse goes through here: the end of the input or a failed stream ends the
// document with "bad file", so a truncated file can never make a loop spin.
char nextChar(std::istream& stream)
{
    int c = stream.get();
    if (c == std::istream::traits_type::eof() || !stream)
        throw XMLError("bad file");
    return static_cast<char>(c);
}

void appendUpTo(std::istream& stream, char end, std::string& out)
{
    for (char c = nextChar(stream); c != end; c = nextChar(stream))
        out += c;
}

void skipPast(std::istream& stream, char end)
{
    while (nextChar(stream) != end) { }
}

bool isSkipped(char c) { return c == '\t' || c == '\n' || c == '\r'; }

}   // namespace

XMLNode::XMLNode(const std::string& name)
    : name(name)
{
}

XMLNode::XMLNode(const std::string& name, const std::string& text)
    : name(name)
    , text(text)
{
}

XMLNode::XMLNode(std::istream& stream) { parse(stream); }

// Releases the subtree breadth-first: each node's children are moved into the work list
// before the node itself dies, so no destructor recurses and any depth is released safely.
XMLNode::~XMLNode()
{
    std::list<std::unique_ptr<XMLNode>> pending;
    pending.splice(pending.end(), children);
    while (!pending.empty()) {
        std::unique_ptr<XMLNode> node = std::move(pending.front());
        pending.pop_front();
        pending.splice(pending.end(), node->children);
    }
}

XMLNode& XMLNode::addChild(const std::string& childName)
{
    children.push_back(std::make_unique<XMLNode>(childName));
    return *children.back();
}

XMLNode& XMLNode::addChild(const std::string& childName, const std::string& childText)
{
    children.push_back(std::make_unique<XMLNode>(childName, childText));
    return *children.back();
}

XMLNode* XMLNode::findChild(const std::string& query) const
{
    const std::string wanted = toUpperCase(query);
    for (const auto& child : children)
        if (child->name == wanted)
            return child.get();
    return nullptr;
}

std::vector<XMLNode*> XMLNode::findChildren(const std::string& query) const
{
    const std::string wanted = toUpperCase(query);
    std::vector<XMLNode*> found;
    for (const auto& child : children)
        if (child->name == wanted)
            found.push_back(child.get());
    return found;
}

// One element and its subtree. The open elements are kept on an explicit stack instead of
// recursing per child, so nesting depth is limited by memory, not by the call stack.
// A "<" followed by anything but "/" inside content starts a child whose start tag begins with
// that character: the same result as giving both characters back and parsing the child anew.
void XMLNode::parse(std::istream& stream)
{
    std::vector<XMLNode*> open;   // empty: still before this node's start tag
    for (;;) {
        const char c = nextChar(stream);
        if (isSkipped(c))
            continue;
        XMLNode& current = open.empty() ? *this : *open.back();
        if (c != '<') {
            current.text += c;
            continue;
        }
        if (open.empty()) {
            appendUpTo(stream, '>', name);
            name = toUpperCase(name);
            open.push_back(this);
            continue;
        }
        const char afterBracket = nextChar(stream);
        if (afterBracket == '/') {
            skipPast(stream, '>');   // the end tag closes whatever is open, its name unread
            open.pop_back();
            if (open.empty())
                return;
            continue;
        }
        XMLNode& child = current.addChild(std::string());
        if (afterBracket != '>') {
            child.name += afterBracket;
            appendUpTo(stream, '>', child.name);
        }
        child.name = toUpperCase(child.name);
        open.push_back(&child);
    }
}

// Iterative for the same reason as parse: a tree read from a deep file can be written again.
void XMLNode::write(std::ostream& stream, int depth) const
{
    struct Frame {
        const XMLNode* node;
        int depth;
        std::list<std::unique_ptr<XMLNode>>::const_iterator nextChild;
    };
    auto openElement = [&stream](const XMLNode& node, int indent) {
        stream << std::string(indent, '\t') << '<' << node.name << '>';
        if (node.text.empty())
            stream << '\n';
        else
            stream << node.text;
    };
    auto closeElement = [&stream](const XMLNode& node, int indent) {
        if (node.text.empty())
            stream << std::string(indent, '\t');
        stream << "</" << node.name << ">\n";
    };

    const int base = depth < 0 ? 0 : depth;
    std::vector<Frame> frames;
    openElement(*this, base);
    frames.push_back({this, base, children.begin()});
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.nextChild == top.node->children.end()) {
            closeElement(*top.node, top.depth);
            frames.pop_back();
            continue;
        }
        const XMLNode& child = **top.nextChild;
        ++top.nextChild;
        openElement(child, top.depth + 1);
        frames.push_back({&child, top.depth + 1, child.children.begin()});
    }
}

void XMLNode::readDocument(const std::string& path, XMLNode& root)
{
    std::string content;
    std::string reason;
    if (!readRegularFile(path, maxDocumentBytes, content, reason))
        throw XMLError("LoadError", reason);
    std::istringstream file(content);

    // The declaration is looked for in the first 255 characters of the first line; the rest
    // of that line, however long, is discarded with it.
    std::string firstLine;
    int c;
    while (firstLine.size() < 255 && (c = file.get()) != std::istream::traits_type::eof() && c != '\n')
        firstLine += static_cast<char>(c);
    if (firstLine.size() == 255)
        file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (firstLine.find("<?xml") == std::string::npos)
        throw XMLError("Not a XML file!", "the first line of '" + path + "' has no \"<?xml\"");

    try {
        root.parse(file);
    } catch (const XMLError& error) {
        throw XMLError(error.what(), "'" + path + "' ends before its root element is closed");
    }
}

namespace {

bool writeAll(int fd, const std::string& data)
{
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string systemFailure(const char* what, const std::string& path)
{
    return std::string(what) + " " + quoted(path) + ": " + std::strerror(errno);
}

// Devices and pipes have no old content to protect: they are written in place, without
// waiting for a reader.
void writeInPlace(const std::string& path, const std::string& data)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw XMLError("SaveError", systemFailure("Cannot write", path));
    bool ok = writeAll(fd, data);
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        throw XMLError("SaveError", systemFailure("Cannot write", path));
}

// The file that a save really replaces: a symbolic link keeps pointing at the new content.
std::string replacedFile(const std::string& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            std::string target(resolved);
            std::free(resolved);
            return target;
        }
    }
    return path;
}

// A file the user could not open for writing is never replaced, even where the folder would
// let a new file be renamed over it. The open changes nothing (no truncation).
void requireWritable(const std::string& target)
{
    int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw XMLError("SaveError", systemFailure("May not write", target));
    ::close(fd);
}

// The new file takes the old one's permissions, and its owner and group where this user may
// give them; set bits are kept only with the owner.
void takeOverAttributes(int fd, const struct stat& old)
{
    mode_t mode = old.st_mode & 07777;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        mode &= 0777;
    ::fchmod(fd, mode);
}

// Writes data to a fresh file beside target and renames it over target once all of it is
// on disk; on any failure the temporary file is removed and target is left untouched.
void replaceAtomically(const std::string& target, const std::string& data, const struct stat* old)
{
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            throw XMLError("SaveError", systemFailure("Cannot create a file beside", target));
    }
    if (fd < 0)
        throw XMLError("SaveError", "No free temporary name beside " + quoted(target));
    if (old != nullptr)
        takeOverAttributes(fd, *old);
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        const std::string reason = systemFailure("Cannot write", target);
        ::unlink(temp.c_str());
        throw XMLError("SaveError", reason);
    }
}

}   // namespace

void XMLNode::writeDocument(const std::string& path, const XMLNode& root)
{
    std::ostringstream document;
    document << "<?xml version=\"1.0\"?>\r\n";
    root.write(document, 0);
    if (!document)
        throw XMLError("SaveError", "The document could not be formatted");

    const std::string target = replacedFile(path);
    struct stat info;
    if (::stat(target.c_str(), &info) != 0) {
        replaceAtomically(target, document.str(), nullptr);
        return;
    }
    if (S_ISDIR(info.st_mode))
        throw XMLError("SaveError", quoted(target) + " is a directory");
    if (!S_ISREG(info.st_mode)) {
        writeInPlace(target, document.str());
        return;
    }
    requireWritable(target);
    replaceAtomically(target, document.str(), &info);
}

std::string XMLNode::toUpperCase(const std::string& text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}
