/*
 * Implements the LZH coding declared in lzh.h. lzhEncode places the input after kStart blanks and
 * walks it with MatchFinder's hash chains, using a one-byte lazy look-ahead. Each literal byte or
 * match length goes out as a symbol of an AdaptiveTree; a match also sends its distance through
 * the fixed kPositionCode prefix plus 6 raw bits, and BitWriter packs all of it. lzhDecode mirrors
 * this with BitReader, its own AdaptiveTree, decodeUpper and a 4096-byte ring, passing output to
 * the sink in pieces of up to 4096 bytes. The two sides stay in step only because each updates its
 * tree with the same symbol right after coding it.
 */
#include "tally/lzh.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace pellamy::tally {

namespace {

constexpr int kRing = 4096;
constexpr int kMaxMatch = 60;
constexpr int kThreshold = 2;
constexpr int kStart = kRing - kMaxMatch;            // 4036
// Symbols 0..255 are literal bytes and 256..313 are match lengths 3..60, with symbol = 253 +
// length.
constexpr int kChars = 256 - kThreshold + kMaxMatch; // 314 symbols
constexpr int kNodes = kChars * 2 - 1;               // 627
// Leaves and internal nodes share one array of positions, and the root always sits at the last
// one.
constexpr int kRoot = kNodes - 1;
// The root's count is the sum of every leaf count; when it reaches this value, update halves the
// counts before counting again.
constexpr unsigned kMaxFreq = 0x8000;

// Code length of each upper-6-bit distance value; the codes (right-aligned) are canonical
// in this order.
constexpr std::array<std::uint8_t, 64> kPositionLength = [] {
    // There are 1, 3, 8, 12, 24 and 16 codes of lengths 3 to 8, and
    // 1/8+3/16+8/32+12/64+24/128+16/256 is exactly 1, so the code is complete.
    std::array<std::uint8_t, 64> len{};
    for (int i = 0; i < 64; ++i)
        len[i] = i < 1 ? 3 : i < 4 ? 4 : i < 12 ? 5 : i < 24 ? 6 : i < 48 ? 7 : 8;
    return len;
}();

// Each code is the previous one plus one, shifted left by any growth in length: index 0 is 000,
// index 1 is 0010, and index 4 is 01010.
constexpr std::array<std::uint8_t, 64> kPositionCode = [] {
    std::array<std::uint8_t, 64> code{};
    unsigned next = 0;
    int length = kPositionLength[0];
    for (int i = 0; i < 64; ++i) {
        next <<= kPositionLength[i] - length;
        length = kPositionLength[i];
        code[i] = static_cast<std::uint8_t>(next);
        ++next;
    }
    return code;
}();

// The adaptive Huffman tree shared by encoder and decoder; both must update it alike.
class AdaptiveTree {
public:
    // Every symbol starts at frequency 1. Leaves take positions 0..313 and hold their symbol plus
    // kNodes. Each internal node takes the next two positions as its children, so counts rise
    // along the array.
    AdaptiveTree() {
        for (int i = 0; i < kChars; ++i) {
            freq_[i] = 1;
            son_[i] = i + kNodes;
            parent_[i + kNodes] = i;
        }
        for (int i = 0, j = kChars; j <= kRoot; i += 2, ++j) {
            freq_[j] = freq_[i] + freq_[i + 1];
            son_[j] = i;
            parent_[i] = parent_[i + 1] = j;
        }
        // This sentinel sits above any real count and stops update's forward scan at the end of
        // the array.
        freq_[kNodes] = 0xFFFF;
        // The root's parent is set to 0, and reaching 0 ends the climb in update.
        parent_[kRoot] = 0;
    }

    int root() const { return son_[kRoot]; }
    int child(int node) const { return son_[node]; }
    int leafNode(int symbol) const { return parent_[symbol + kNodes]; }
    int parent(int node) const { return parent_[node]; }

    // Increments each node from the symbol's leaf up to the root. When a new count exceeds the
    // next position's count, the node swaps places with the last node still below it, so freq_
    // stays ascending. The moved children's parent links follow, and the climb continues from the
    // new position.
    void update(int symbol) {
        if (freq_[kRoot] == kMaxFreq)
            rebuild();
        int c = parent_[symbol + kNodes];
        do {
            unsigned k = ++freq_[c];
            int l = c + 1;
            if (k > freq_[l]) {
                // The sentinel at freq_[kNodes] ends this scan.
                while (k > freq_[++l]) {
                }
                --l;
                freq_[c] = freq_[l];
                freq_[l] = k;

                int i = son_[c];
                parent_[i] = l;
                if (i < kNodes)
                    parent_[i + 1] = l;

                int j = son_[l];
                son_[l] = i;
                parent_[j] = c;
                if (j < kNodes)
                    parent_[j + 1] = c;
                son_[c] = j;
                c = l;
            }
            c = parent_[c];
        } while (c != 0);
    }

private:
    // Halves every leaf frequency (rounding up) and builds the tree afresh.
    void rebuild() {
        // First packs the leaves into the low positions with halved counts: 7 becomes 4, and 1
        // stays 1, so no count drops to 0.
        int j = 0;
        for (int i = 0; i < kNodes; ++i) {
            if (son_[i] >= kNodes) {
                freq_[j] = (freq_[i] + 1) / 2;
                son_[j] = son_[i];
                ++j;
            }
        }
        // Each pair i, i+1 then gets a parent whose count is inserted where it keeps the array
        // sorted, shifting later entries up by one.
        for (int i = 0, n = kChars; n < kNodes; i += 2, ++n) {
            unsigned f = freq_[i] + freq_[i + 1];
            int k = n - 1;
            while (f < freq_[k])
                --k;
            ++k;
            std::copy_backward(freq_.begin() + k, freq_.begin() + n, freq_.begin() + n + 1);
            freq_[k] = f;
            std::copy_backward(son_.begin() + k, son_.begin() + n, son_.begin() + n + 1);
            son_[k] = i;
        }
        // Parent links are rebuilt last, because the inserts moved nodes after their children were
        // recorded.
        for (int i = 0; i < kNodes; ++i) {
            int k = son_[i];
            if (k >= kNodes)
                parent_[k] = i;
            else
                parent_[k] = parent_[k + 1] = i;
        }
    }

    // freq_ is ascending by position. son_ holds an internal node's left-child position (the right
    // child is the next position) or a leaf's symbol plus kNodes. parent_ is indexed by position,
    // or by symbol plus kNodes for a leaf.
    std::array<unsigned, kNodes + 1> freq_{};
    std::array<int, kNodes> son_{};
    std::array<int, kNodes + kChars> parent_{};
};

class BitWriter {
public:
    // Appends the low count bits of bits, most significant first, and flushes each full byte.
    void put(std::uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = static_cast<std::uint8_t>(byte_ << 1 | ((bits >> i) & 1u));
            if (++filled_ == 8) {
                out_.push_back(static_cast<char>(byte_));
                byte_ = 0;
                filled_ = 0;
            }
        }
    }
    std::string finish() {
        if (filled_ > 0)
            out_.push_back(static_cast<char>(byte_ << (8 - filled_)));
        filled_ = 0;
        byte_ = 0;
        return std::move(out_);
    }

private:
    std::string out_;
    std::uint8_t byte_ = 0;
    int filled_ = 0;
};

class BitReader {
public:
    explicit BitReader(std::string_view in) : in_(in) {}
    // at_ counts bits. Past the end, reads give zero for kLzhZeroTail more bytes (64 bits) and
    // then throw LzhCutShort.
    int bit() {
        std::size_t byte = at_ >> 3;
        int value = 0;
        if (byte < in_.size()) {
            value = (static_cast<std::uint8_t>(in_[byte]) >> (7 - (at_ & 7))) & 1;
        } else if (byte >= in_.size() + kLzhZeroTail) {
            throw LzhCutShort();
        }
        ++at_;
        return value;
    }
    unsigned bits(int count) {
        unsigned v = 0;
        while (count-- > 0)
            v = v << 1 | static_cast<unsigned>(bit());
        return v;
    }

private:
    std::string_view in_;
    std::uint64_t at_ = 0;
};

// Siblings occupy positions 2m and 2m+1, so a node's bit is its position's parity. Bits are
// gathered from the leaf up to a child of the root and then sent in reverse.
void encodeSymbol(AdaptiveTree& tree, BitWriter& out, int symbol) {
    // Walk leaf to root, then send the path root first.
    std::array<std::uint8_t, kNodes> path;
    int depth = 0;
    int k = tree.leafNode(symbol);
    do {
        path[depth++] = static_cast<std::uint8_t>(k & 1);
        k = tree.parent(k);
    } while (k != kRoot);
    while (depth > 0)
        out.put(path[--depth], 1);
    // The tree is updated after coding, just as the decoder updates after decoding, so both see
    // the same tree.
    tree.update(symbol);
}

int decodeSymbol(AdaptiveTree& tree, BitReader& in) {
    // Starts at the root's left child. Each bit picks that node or its sibling, whose son_ is
    // followed until a value of kNodes or more, a leaf's symbol plus kNodes.
    int c = tree.root();
    while (c < kNodes)
        c = tree.child(c + in.bit());
    c -= kNodes;
    tree.update(c);
    return c;
}

// The canonical code of the upper distance bits, one length at a time: at each length the
// codes form one range, starting where the previous length's range ended, doubled.
int decodeUpper(BitReader& in) {
    // Example: bits 0,0,1,0 find no code at lengths 1 and 2. At length 3, code 1 against first 0
    // and count 1 misses. At length 4, code 2 against first 2 and count 3 hits, giving index 1. A
    // code below first wraps to a huge unsigned difference and fails the test.
    unsigned code = 0;
    unsigned first = 0;
    int index = 0;
    for (int length = 1; length <= 8; ++length) {
        code = code << 1 | static_cast<unsigned>(in.bit());
        unsigned count = 0;
        for (int u = index; u < 64 && kPositionLength[u] == length; ++u)
            ++count;
        if (code - first < count)
            return index + static_cast<int>(code - first);
        index += static_cast<int>(count);
        first = (first + count) << 1;
    }
    return 63; // unreachable: the code is complete
}

// Finds earlier occurrences through chains of 3-byte hashes over the blank prefix plus
// the input, searched newest first up to a fixed depth.
class MatchFinder {
public:
    // head_ holds the newest position for each hash and previous_ the one before it in the same
    // chain, with -1 ending a chain. text is held by reference and must outlive the finder.
    explicit MatchFinder(const std::vector<std::uint8_t>& text)
        : text_(text), head_(kHashSize, -1), previous_(text.size(), -1) {}

    void insert(int at) {
        // The last two positions have no 3-byte hash and are never indexed.
        if (at + 2 >= static_cast<int>(text_.size()))
            return;
        unsigned h = hash(at);
        previous_[at] = head_[h];
        head_[h] = at;
    }

    // Longest match for the string at `at` whose distance is 1..kRing, at most `limit`.
    std::pair<int, int> longest(int at, int limit) const {
        int bestLength = 0;
        int bestDistance = 0;
        if (limit < 3 || at + 2 >= static_cast<int>(text_.size()))
            return {0, 0};
        int candidate = head_[hash(at)];
        for (int depth = 0; candidate >= 0 && depth < kChainDepth; ++depth) {
            int distance = at - candidate;
            // Chains run newest first, so distances only grow and the first one past kRing ends
            // the search.
            if (distance > kRing)
                break;
            // A candidate can only beat the best if it also matches at offset bestLength, so this
            // one-byte test skips most losers.
            if (text_[candidate + bestLength] == text_[at + bestLength]) {
                int length = 0;
                while (length < limit && text_[candidate + length] == text_[at + length])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                    if (length == limit)
                        break;
                }
            }
            candidate = previous_[candidate];
        }
        return {bestLength, bestDistance};
    }

private:
    static constexpr unsigned kHashSize = 1u << 15;
    static constexpr int kChainDepth = 128;

    // Folds three bytes into 15 bits. Different strings may share a chain, and longest's byte
    // comparison sorts them out.
    unsigned hash(int at) const {
        return ((text_[at] << 10) ^ (text_[at + 1] << 5) ^ text_[at + 2]) & (kHashSize - 1);
    }

    const std::vector<std::uint8_t>& text_;
    std::vector<int> head_;
    std::vector<int> previous_;
};

} // namespace

std::string lzhEncode(std::string_view input) {
    if (input.size() > kLzhMaxInput)
        throw std::length_error("LZH input larger than " + std::to_string(kLzhMaxInput) + " bytes");
    // The decoder starts with kStart blanks before the first byte, so matches may reach
    // back into them.
    std::vector<std::uint8_t> text(kStart + input.size(), ' ');
    std::copy(input.begin(), input.end(), text.begin() + kStart);
    const int end = static_cast<int>(text.size());

    MatchFinder finder(text);
    // Every blank is indexed so the first input bytes can match back into the blanks the decoder's
    // ring starts with.
    for (int i = 0; i < kStart; ++i)
        finder.insert(i);
    AdaptiveTree tree;
    BitWriter out;
    int at = kStart;
    while (at < end) {
        int limit = std::min(kMaxMatch, end - at);
        auto [length, distance] = finder.longest(at, limit);
        // Example: a 3-byte match here and a 5-byte one at the next byte; since 5 > 4, this byte
        // goes out as a literal.
        if (length >= kThreshold + 1 && at + 1 < end) {
            // A lazy step: a longer match one byte on is worth a literal now.
            int nextLength = finder.longest(at + 1, std::min(kMaxMatch, end - at - 1)).first;
            if (nextLength > length + 1)
                length = 0;
        }
        if (length >= kThreshold + 1) {
            encodeSymbol(tree, out, 255 - kThreshold + length);
            // Example: distance 100 gives position 99, so upper 1 is sent as the 4-bit code 0010
            // and the low bits, 35, as six raw bits.
            unsigned position = static_cast<unsigned>(distance - 1);
            unsigned upper = position >> 6;
            out.put(kPositionCode[upper], kPositionLength[upper]);
            out.put(position & 0x3F, 6);
            // Each covered position is indexed so later matches can start inside this one.
            for (int i = 0; i < length; ++i)
                finder.insert(at + i);
            at += length;
        } else {
            encodeSymbol(tree, out, text[at]);
            finder.insert(at);
            ++at;
        }
    }
    return out.finish();
}

std::uint64_t lzhDecode(std::string_view body, std::uint64_t size,
                        const std::function<void(const std::uint8_t*, std::size_t)>& sink) {
    std::array<std::uint8_t, kRing> ring{};
    // The ring starts like the encoder's text, with kStart blanks, and writing begins at kStart.
    std::fill(ring.begin(), ring.begin() + kStart, ' ');
    unsigned r = kStart;
    AdaptiveTree tree;
    BitReader in(body);
    std::array<std::uint8_t, 4096> pending;
    std::size_t held = 0;
    std::uint64_t produced = 0;
    // Stores each byte in the ring and in pending, and hands pending to sink whenever it fills.
    auto emit = [&](std::uint8_t c) {
        ring[r] = c;
        r = (r + 1) & (kRing - 1);
        pending[held++] = c;
        if (held == pending.size()) {
            sink(pending.data(), held);
            held = 0;
        }
        ++produced;
    };
    while (produced < size) {
        int c = decodeSymbol(tree, in);
        if (c < 256) {
            emit(static_cast<std::uint8_t>(c));
            continue;
        }
        int upper = decodeUpper(in);
        unsigned position = static_cast<unsigned>(upper) << 6 | in.bits(6);
        // This is r minus the distance, modulo 4096: with r 4036 and position 99, from is 3936.
        unsigned from = (r - position - 1) & (kRing - 1);
        int count = c - 255 + kThreshold;
        // Copying one byte at a time through emit lets a match overlap its own output; distance 1
        // repeats the last byte count times.
        for (int k = 0; k < count; ++k)
            emit(ring[(from + static_cast<unsigned>(k)) & (kRing - 1)]);
    }
    // Hands over the remainder, which is fewer than 4096 bytes.
    if (held > 0)
        sink(pending.data(), held);
    return produced;
}

} // namespace pellamy::tally
