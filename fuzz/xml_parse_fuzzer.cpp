// Arbitrary bytes through the XML reader: as a stream for parse, and as a file for
// readDocument; whatever parses is written back out.
#include "options/xml_node.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string scratchFile() { return "/dev/shm/kestrane_xml_fuzz_" + std::to_string(getpid()) + ".xml"; }

void writeBack(const XMLNode& node)
{
    std::ostringstream out;
    node.write(out, 0);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        std::istringstream stream(bytes);
        XMLNode node(stream);
        writeBack(node);
    } catch (const XMLError&) {
    }

    static const std::string path = scratchFile();
    std::ofstream(path, std::ios::binary) << bytes;
    try {
        XMLNode root;
        XMLNode::readDocument(path, root);
        writeBack(root);
    } catch (const XMLError&) {
    }
    return 0;
}
