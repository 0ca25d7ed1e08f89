// Property: cutting any byte stream into messages loses and invents nothing, and reading
// any payload either yields values or raises ConversionError, never anything worse.
// The first byte chooses how the rest is split into reads.

#include "fuzz_check.h"
#include "net/dispatch.h"
#include "net/frame_reader.h"
#include "net/message.h"
#include "net/payload_reader.h"
#include "net/receive_queue.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace pellamy::net;

namespace {
// Three reads of the same payload, each from a fresh reader, so a ConversionError in one does not
// keep the others from running.
void readPayload(const std::string& rest) {
    try {
        PayloadReader r(rest);
        r.field();
        r.number();
    } catch (const ConversionError&) {
    }
    try {
        PayloadReader(rest).numberList();
    } catch (const ConversionError&) {
    }
    // Unlike the two reads above, this one has no catch, so any exception from field() escapes the
    // fuzz target.
    PayloadReader r(rest);
    std::string consumed;
    for (int i = 0; i < 4; ++i)
        consumed += r.field();
    FUZZ_CHECK(r.rest().size() <= rest.size(), "reading fields never grows what is left to read");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // Reads come in steps of 1 to 17 bytes; a first byte of 20 gives 20 % 17 = 3, so steps of 4
    // bytes.
    std::size_t step = 1 + data[0] % 17;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    FrameReader reader;
    ReceiveQueue queue;
    queue.clear();
    std::string rebuilt;
    bool cutOff = false;
    for (std::size_t at = 0; at < input.size() && !cutOff; at += step) {
        // Once feed() returns false, the stream is treated as cut off and no further chunks are
        // fed.
        cutOff = !reader.feed(input.substr(at, step), queue);
        while (!queue.empty()) {
            std::string line = queue.take();
            FUZZ_CHECK(line.find(kTerminator) == std::string::npos,
                       "a message taken from the stream holds no terminator");
            rebuilt += line;
            // take() returns the line without its terminator, so it is added back to rebuild the
            // stream byte for byte.
            rebuilt += kTerminator;
            CommandLine cmd = splitCommand(line);
            FUZZ_CHECK(cmd.word.empty() || cmd.word.size() + 1 + cmd.rest.size() == line.size(),
                       "a command's word and fields make up the whole message");
            readPayload(cmd.rest);
        }
    }
    // Every whole message plus the bytes still pending must equal the input exactly; a cut-off
    // stream is exempt.
    FUZZ_CHECK(cutOff || rebuilt + reader.pending() == input,
               "cutting a stream into messages loses and invents nothing");
    return 0;
}
