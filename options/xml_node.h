// A small XML-like document tree: nested elements with character data, no attributes. Names
// read by parse are upper-cased; lookups upper-case the query. Failures are XMLError with
// only a message: "LoadError", "Not a XML file!", "bad file", "SaveError".
#pragma once

#include <istream>
#include <list>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct XMLError : std::runtime_error {
    explicit XMLError(const std::string& message, std::string detail = std::string())
        : std::runtime_error(message)
        , detail(std::move(detail))
    {
    }
    std::string detail;   // what was wrong, for the user; the message alone is the error
};

class XMLNode {
public:
    XMLNode() = default;
    explicit XMLNode(const std::string& name);
    XMLNode(const std::string& name, const std::string& text);
    explicit XMLNode(std::istream& stream);
    virtual ~XMLNode();   // releases any depth of subtree without recursion

    std::string getName() const { return name; }
    std::string getText() const { return text; }
    XMLNode& addChild(const std::string& name);
    XMLNode& addChild(const std::string& name, const std::string& text);
    XMLNode* findChild(const std::string& name) const;
    std::vector<XMLNode*> findChildren(const std::string& name) const;
    const std::list<std::unique_ptr<XMLNode>>& getChildren() const { return children; }

    void parse(std::istream& stream);
    void write(std::ostream& stream, int depth) const;

    // Reads only a regular file of at most maxDocumentBytes, and never blocks on the open.
    static void readDocument(const std::string& path, XMLNode& root);
    static constexpr size_t maxDocumentBytes = 16u << 20;
    // Replaces the file only once the whole document is on disk (temporary file beside it,
    // then rename); a failed save leaves the previous file exactly as it was.
    static void writeDocument(const std::string& path, const XMLNode& root);
    static std::string toUpperCase(const std::string& text);

private:
    std::string name;
    std::string text;
    std::list<std::unique_ptr<XMLNode>> children;
};
