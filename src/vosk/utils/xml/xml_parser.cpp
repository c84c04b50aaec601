#include "vosk/utils/xml/xml_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/file_system.h"
#include "vosk/utils/xml/xml_entities.h"
#include "vosk/utils/xml/xml_handler.h"
#include "vosk/utils/xml/xml_tag_reader.h"
#include "vosk/utils/xml/xml_text.h"

namespace vosk {

using namespace xml_detail;

namespace {

// Bytes inside an end tag read in one pass: up to its ">", on one line.
constexpr CByteSetExcept IsEndTagByte(">\n");
// Bytes of a text run up to the next tag; in a file, up to the next tag on its line.
constexpr CByteSetExcept IsTextByte("<");
constexpr CByteSetExcept IsLineTextByte("<\n");
// Bytes of a text run that can be handed over as it lies (no entity to decode).
constexpr CByteSetExcept IsPlainTextByte("<\n&");

// Copies the text bytes from `p` to `to` up to the first byte not in IsPlainTextByte ("<",
// a line feed, "&" or a NUL), in text that a NUL byte follows (as for FindStop), while `to`
// stays below `toEnd`: returns the byte it stopped at, with `to` moved past the bytes copied,
// or null when the room ran out first. Sixteen bytes a step where the processor has the
// instructions for it and the sixteen bytes lie in one page (so no load touches a page past
// the text's end, which may not be there): texts are long enough to pay for it.
VOSK_XML_INLINE const char* CopyTextRun(const char* p, char*& to, const char* toEnd)
{
    char* out = to;
    for (;;) {
#if defined(__SSE2__) && !defined(VOSK_ADDRESS_SANITIZER)
        constexpr std::uintptr_t page = 4096;
        if ((reinterpret_cast<std::uintptr_t>(p) & (page - 1)) <= page - 16 && toEnd - out >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            const __m128i stops =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')), _mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
            if (mask != 0) {
                const unsigned length = static_cast<unsigned>(__builtin_ctz(mask));
                to = out + length;
                return p + length;
            }
            p += 16;
            out += 16;
            continue;
        }
#endif
        if (!IsPlainTextByte(*p) || *p == '\0') {
            to = out;
            return p;
        }
        if (out == toEnd)
            return nullptr;
        *out++ = *p++;
    }
}

// The blanks and tabs at the start of a line, in text that a NUL byte follows (as for
// SkipBlanksToStop). Indentation is most of a file's bytes between its tags. The first four
// bytes are tested one by one: where lines are indented alike, the processor foresees where
// the blanks end and reads on from there at once. Past them, eight bytes a step while they lie
// in one page (so no load touches a page past the text's end), then byte by byte from the
// first that is not a blank, which ends the indentation unless it is a tab.
VOSK_XML_INLINE const char* SkipIndentToStop(const char* p)
{
    for (int i = 0; i < 4; ++i, ++p) {
        if (*p != ' ')
            return *p == '\t' ? SkipBlanksToStop(p) : p;
    }
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && !defined(VOSK_ADDRESS_SANITIZER)
    constexpr std::uintptr_t page = 4096;
    while ((reinterpret_cast<std::uintptr_t>(p) & (page - 1)) <= page - 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t other = word ^ 0x2020202020202020u;
        if (other != 0) {
            p += __builtin_ctzll(other) >> 3;
            return *p == '\t' ? SkipBlanksToStop(p) : p;
        }
        p += 8;
    }
#endif
    return SkipBlanksToStop(p);
}

}  // namespace

// Every piece the reading loops below are given lies in the text handed to ParseString or
// ParseLines (a std::string) or in a file's bytes (CFileBytes), and each of these is followed
// by a NUL byte: the byte scans of the common tags and texts (FindStop) test for no end on
// every byte, only once where they stop.
class CXmlParser::CImpl
{
public:
    enum EState
    {
        STATE_TEXT = 0,
        STATE_TAG = 1
    };

    void SetHandler(CXmlHandlerInterface* newHandler)
    {
        handler = newHandler;
        // The tree builder is final: a handler is one exactly when its type is (a comparison
        // of type names, cheaper than a cast's search of the bases).
        builder = newHandler && typeid(*newHandler) == typeid(CXmlHandler) ? static_cast<CXmlHandler*>(newHandler)
                                                                           : nullptr;
    }

    void Begin()
    {
        state = STATE_TEXT;
        text.clear();
        tag.clear();
        if (handler)
            handler->StartDocument();
    }

    // Tells the tree builder how long the input is (see CXmlHandler::ExpectInput).
    void Expect(std::size_t bytes)
    {
        if (builder)
            builder->ExpectInput(bytes);
    }

    void End()
    {
        if (handler)
            handler->EndDocument();
    }

    // One piece of input (a line of a file, or a whole text). A tag or text run that lies
    // inside the piece is handled where it lies; only runs spread over pieces are collected.
    void Feed(std::string_view piece)
    {
        const std::size_t fed = piece.size();
        piece = Trim(piece);
        if (builder)
            builder->SkipText(fed - piece.size());
        for (;;) {
            if (builder) {
                if (builder->IsStopped())
                    return;
                if (state == STATE_TEXT && text.empty())
                    piece = BuildRun(piece);
            }
            if (state == STATE_TEXT) {
                const std::size_t open = !piece.empty() && piece[0] == '<' ? 0 : Find(piece, '<');
                if (open == npos) {
                    if (!piece.empty() && AdmitsCollected(text, piece))
                        text.append(piece.data(), piece.size());
                    return;
                }
                state = STATE_TAG;
                if (!text.empty()) {
                    text.append(piece.data(), open);
                    FlushText(text);
                    text.clear();
                } else if (open > 0) {
                    FlushText(piece.substr(0, open));
                }
                piece = SkipFront(piece.substr(open + 1));
            }
            if (tag.empty()) {
                if (const std::size_t length = ReadCommonTag(piece)) {
                    state = STATE_TEXT;
                    piece = SkipFront(piece.substr(length));
                    continue;
                }
            }
            const std::size_t close = Find(piece, '>');
            if (close == npos) {
                if (AdmitsCollected(tag, piece))
                    tag.append(piece.data(), piece.size());
                return;
            }
            if (tag.empty() && !IsOpenComment(piece.substr(0, close))) {
                state = STATE_TEXT;
                ProcessTag(piece.substr(0, close));
            } else {
                if (!AdmitsCollected(tag, piece.substr(0, close)))
                    return;
                tag.append(piece.data(), close);
                if (IsOpenComment(tag)) {
                    tag += '>';
                    piece = piece.substr(close + 1);
                    continue;
                }
                state = STATE_TEXT;
                ProcessTag(tag);
                tag.clear();
            }
            piece = SkipFront(piece.substr(close + 1));
        }
    }

    // For the tree builder, in the text state with no text collected: reads the common tags
    // and the text runs between them from the start of `piece` (which starts with no blank),
    // as the loop of Feed would, and returns the rest from the first thing left to that loop
    // (a tag of another shape, text running to the piece's end) or when the tree stopped.
    std::string_view BuildRun(std::string_view piece)
    {
        const char* p = piece.data();
        const char* const end = p + piece.size();
        while (p != end) {
            if (*p != '<') {
                // Texts are short (numbers, names): a byte loop, no library call. A text with
                // no line feed and no entity, the common one, is handed over as it lies, less
                // its trailing blanks (it starts with none); any other goes on past where the
                // loop stopped (a line feed, an "&", a NUL) and is trimmed and decoded.
                const char* open = IsPlainTextByte.FindStop(p);
                if (open < end && *open == '<') {
                    const std::string_view run = TrimBack(std::string_view(p, static_cast<std::size_t>(open - p)));
                    builder->TakeText(run);
                    builder->SkipText(static_cast<std::size_t>(open - p) - run.size());
                } else {
                    open = IsTextByte.Skip(open < end ? open : end, end);
                    if (open == end)
                        break;
                    FlushText(std::string_view(p, static_cast<std::size_t>(open - p)));
                }
                p = open;
            }
            const char* const tagStart = std::min(SkipBlanksToStop(p + 1), end);
            const std::size_t length =
                ReadCommonTag(std::string_view(tagStart, static_cast<std::size_t>(end - tagStart)));
            if (length == 0)
                break;
            const char* const next = std::min(SkipBlanksToStop(tagStart + length), end);
            builder->SkipText(static_cast<std::size_t>(tagStart - p - 1) +
                              static_cast<std::size_t>(next - tagStart) - length);
            p = next;
            if (builder->IsStopped())
                break;
        }
        return std::string_view(p, static_cast<std::size_t>(end - p));
    }

    // A file's contents, line by line.
    void FeedLines(std::string_view rest)
    {
        while (!rest.empty()) {
            if (builder) {
                if (builder->IsStopped())
                    return;
                if (state == STATE_TEXT && text.empty()) {
                    const std::size_t used = BuildLines(rest);
                    rest.remove_prefix(used);
                    if (used != 0)
                        continue;
                }
            }
            if (const std::size_t used = FeedCommonLine(rest)) {
                rest.remove_prefix(used);
                continue;
            }
            const std::size_t lineFeed = Find(rest, '\n');
            if (lineFeed == npos) {
                Feed(rest);
                return;
            }
            Feed(rest.substr(0, lineFeed));
            if (builder)
                builder->SkipText(1);
            rest.remove_prefix(lineFeed + 1);
        }
    }

    // For the tree builder, in the text state with no text collected: reads the lines of a
    // file from the start of `rest` as feeding them one by one would, as long as each holds a
    // common tag (blanks aside; a text run up to a tag on the same line is read too, more
    // after it on the line is fed), a text run whose next line starts with a tag (the run is
    // the element's whole text), or nothing but blanks. Returns how much of `rest` it used
    // (whole lines, with their line feeds, or up to a tag after a text run); what it stopped
    // at is left to the caller, as is everything once the tree stopped.
    std::size_t BuildLines(std::string_view rest)
    {
        // Nothing read from `rest` counts more text than `rest` holds: when the tree may count
        // more than that (any document without a watcher, and one well within a watcher's
        // limit), no line can pass the limit, and the lines are read without a look at it.
        return builder->TextBytesLeft() > rest.size() ? BuildLinesWithin<true>(rest) : BuildLinesWithin<false>(rest);
    }

    // BuildLines; `roomy` when the tree's limit cannot be passed in `rest`. The lines that
    // hold a common tag alone (most lines of a file) are then read by ReadTagLines, and the
    // text they count and the tree does not keep (their blanks and line feeds, and the names
    // their end tags repeat) is counted together, at the first other line or where the lines
    // end: what each counts is counted only while the tree has not stopped, as SkipText would.
    template <bool roomy>
    std::size_t BuildLinesWithin(std::string_view rest)
    {
        const char* const begin = rest.data();
        const char* const end = begin + rest.size();
        const char* p = begin;
        std::size_t blanksOfTagLines = 0;
        const auto countTagLines = [&] {
            if (roomy) {
                builder->CountSkippedText(blanksOfTagLines);
                blanksOfTagLines = 0;
            }
        };
        while (p != end && !builder->IsStopped()) {
            // A tag read on the line, with more after it on the line (`t`, after the tag), and
            // the line's blanks up to the tag's name.
            const char* t = nullptr;
            std::size_t blanks = 0;
            const char* q = p;
            if (roomy) {
                p = ReadTagLines(p, end, blanksOfTagLines, t, blanks);
                if (!t && (p == end || builder->IsStopped()))
                    break;
            }
            if (!t) {
                // The blanks and line feeds passed over count as text; a run of them is scanned
                // no further than one byte past the text the tree may still count
                // (`blanksEnd`), so a file of megabytes of blanks stops where they pass it.
                if (roomy) {
                    q = SkipIndentToStop(p);
                } else {
                    const std::size_t left = builder->TextBytesLeft();
                    const char* const blanksEnd = static_cast<std::size_t>(end - p) > left ? p + left + 1 : end;
                    q = p + SkipIndent(std::string_view(p, static_cast<std::size_t>(blanksEnd - p)), 0);
                    if (q == blanksEnd && q != end) {
                        builder->SkipText(static_cast<std::size_t>(q - p));
                        break;
                    }
                }
                if (q != end && *q == '<') {
                    // Blanks after the "<" (the input ends in a NUL byte, which stops the scan).
                    t = SkipBlanksToStop(q + 1);
                    blanks = static_cast<std::size_t>(t - p) - 1;
                    const std::size_t length = ReadCommonTag(std::string_view(t, static_cast<std::size_t>(end - t)));
                    if (length == 0)
                        break;
                    t += length;
                    // Most tags end their line (the input's end is a NUL byte, not a line feed).
                    if (*t == '\n') {
                        if (!roomy)
                            builder->SkipText(blanks + 1);
                        else if (!builder->IsStopped())
                            blanksOfTagLines += blanks + 1;
                        p = t + 1;
                        continue;
                    }
                }
            }
            if (t) {
                countTagLines();
                const std::size_t left = roomy ? SIZE_MAX : builder->TextBytesLeft();
                const char* blank = t;
                const char* const tagBlanksEnd =
                    static_cast<std::size_t>(end - t) > left ? t + left + 1 : end;
                while (blank != tagBlanksEnd && IsTrailingBlank(*blank))
                    ++blank;
                if (blank != end && *blank == '\n') {
                    builder->SkipText(blanks + static_cast<std::size_t>(blank - t) + 1);
                    p = blank + 1;
                    continue;
                }
                if (blank == tagBlanksEnd && blank != end) {
                    builder->SkipText(blanks + static_cast<std::size_t>(blank - t));
                    break;
                }
                // A text run that ends at a tag on the same line (an element's text between
                // its tags): handed over as feeding the rest of the line would, and the tag
                // read from where it starts.
                if (builder->HasOpenElement()) {
                    std::size_t size = 0, trimmed = 0;
                    const char* const run = SkipBlanksToStop(t);
                    if (const char* const stop = ScanText(run, end, size, trimmed)) {
                        if (*stop == '<') {
                            // A run of nothing at all is no text; one of blanks is an empty one.
                            if (stop == t)
                                builder->CloseTextRoom();
                            else
                                builder->KeepText(size);
                            builder->SkipText(blanks + static_cast<std::size_t>(run - t) + trimmed);
                            p = stop;
                            continue;
                        }
                        builder->CloseTextRoom();
                    }
                }
                // What follows counts its own blanks.
                builder->SkipText(blanks);
                const char* const open = IsLineTextByte.FindStop(t);
                if (open < end && *open == '<') {
                    FlushText(std::string_view(t, static_cast<std::size_t>(open - t)));
                    p = open;
                    continue;
                }
                // More on this line (or the input's end): fed as the rest of the line, which
                // keeps a carriage return at its start.
                const char* lineFeed = static_cast<const char*>(std::memchr(t, '\n', static_cast<std::size_t>(end - t)));
                Feed(std::string_view(t, static_cast<std::size_t>((lineFeed ? lineFeed : end) - t)));
                if (lineFeed)
                    builder->SkipText(1);
                p = lineFeed ? lineFeed + 1 : end;
                if (state != STATE_TEXT || !text.empty())
                    break;
                continue;
            }
            countTagLines();
            // A line of text, or of blanks only. Read in one pass when the next line starts
            // with a tag (blanks aside), as most texts of a file are laid out.
            if (q != end && *q != '\n' && builder->HasOpenElement()) {
                std::size_t size = 0, trimmed = 0;
                if (const char* const stop = ScanText(q, end, size, trimmed)) {
                    if (*stop == '\n' && size == 0) {
                        builder->CloseTextRoom();
                        builder->SkipText(static_cast<std::size_t>(stop + 1 - p));
                        p = stop + 1;
                        continue;
                    }
                    const char* const next = SkipBlanksToStop(stop + 1);
                    if (*stop == '\n' && next < end && *next == '<') {
                        builder->KeepText(size);
                        builder->SkipText(static_cast<std::size_t>(q - p) + trimmed + 1);
                        p = stop + 1;
                        continue;
                    }
                    builder->CloseTextRoom();
                }
            }
            const char* const lineFeed = static_cast<const char*>(std::memchr(q, '\n', static_cast<std::size_t>(end - q)));
            if (!lineFeed)
                break;
            const std::string_view line = TrimBack(std::string_view(q, static_cast<std::size_t>(lineFeed - q)));
            if (!line.empty()) {
                if (Find(line, '<') != npos)
                    break;
                // The run ends where the next line's tag starts; otherwise it goes on.
                const char* next = lineFeed + 1;
                next += SkipBlanks(std::string_view(next, static_cast<std::size_t>(end - next)), 0);
                if (next == end || *next != '<')
                    break;
                FlushText(line);
            }
            builder->SkipText(static_cast<std::size_t>(lineFeed + 1 - p) - line.size());
            p = lineFeed + 1;
        }
        countTagLines();
        return static_cast<std::size_t>(p - begin);
    }

    // For BuildLinesWithin<true>: reads the lines from `p` that hold a common tag after their
    // indentation (blanks and tabs), as the loop there would, and returns the start of the
    // first line it leaves to that loop: a line that holds something else, or one whose tag
    // it read with more after it on the line (then `t` is where the tag ends and `blanks` the
    // line's blanks up to the tag's name). The text the lines read count and the tree does
    // not keep (their blanks and line feeds, and the names their end tags repeat) is added to
    // `counted`, up to where the tree stopped.
    VOSK_XML_APART const char* ReadTagLines(const char* p, const char* end, std::size_t& counted, const char*& t,
                                            std::size_t& blanks)
    {
        std::size_t skipped = 0;
        do {
            const char* const q = SkipIndentToStop(p);
            const char* const name = q + 1;
            // The input's end is a NUL byte: not "<", nor a line feed.
            if (*q != '<' || IsLeadingBlank(*name))
                break;
            const std::string_view piece(name, static_cast<std::size_t>(end - name));
            std::size_t length;
            if (*name != '/') {
                length = ReadStartTag<true>(piece);
            } else if ((length = builder->OpenElementEndTag(piece)) != 0) {
                // An end tag closes (it cannot stop the tree); its name counts with the blanks.
                builder->CloseElement();
                skipped += length - 2;
            } else {
                length = ReadEndTag(piece);
            }
            if (length == 0)
                break;
            const char* const after = name + length;
            if (*after != '\n') {
                t = after;
                blanks = static_cast<std::size_t>(q - p);
                break;
            }
            const std::size_t lineBlanks = static_cast<std::size_t>(q - p) + 1;
            p = after + 1;
            // A tag that stopped the tree leaves its line's blanks uncounted.
            if (builder->IsStopped())
                break;
            skipped += lineBlanks;
        } while (p != end);
        counted += skipped;
        return p;
    }

    // For the tree builder: reads the text run from `p` (which starts with no blank or tab) to
    // the first "<" or line feed in one pass, writing it into a text room of the builder with
    // its entities decoded, and returns the byte it stopped at, with the length of the text
    // (less the blanks, tabs and carriage returns at its end, as trimming leaves it) in
    // `size` and the room left open for the caller to keep or close. Null (the room closed)
    // when the run holds a NUL, runs to the input's end or outgrows the room: it is then left
    // to the paths that measure it first. `trimmed` is how many bytes of the run the text
    // does not keep (its trimmed end, and its entities less the characters they stand for).
    const char* ScanText(const char* p, const char* end, std::size_t& size, std::size_t& trimmed)
    {
        const char* const start = p;
        const CXmlHandler::CTextRoom room = builder->OpenTextRoom(0);
        if (!room.begin)
            return nullptr;
        char* to = room.begin;
        char* kept = to;
        for (;;) {
            char* const runTo = to;
            // Room left for the character of an entity after the run.
            const char* const stop = CopyTextRun(p, to, room.end - 4);
            if (!stop || stop >= end || *stop == '\0')
                break;
            const char* last = stop;
            while (last != p && IsTrailingBlank(last[-1]))
                --last;
            if (last != p)
                kept = runTo + (last - p);
            if (*stop != '&') {
                size = static_cast<std::size_t>(kept - room.begin);
                trimmed = static_cast<std::size_t>(stop - start) - size;
                return stop;
            }
            const std::size_t used =
                DecodeXmlEntity(to, std::string_view(stop + 1, static_cast<std::size_t>(end - stop - 1)));
            if (used == 0)
                *to++ = '&';
            kept = to;
            p = stop + 1 + used;
        }
        builder->CloseTextRoom();
        return nullptr;
    }

    // A line of a file that starts with a common tag (blanks aside), read without first
    // looking for the line's end: the same as feeding the line. `rest` starts at the line;
    // returns how much of it was used (the line and its line feed), or 0 when the line is
    // left to Feed.
    std::size_t FeedCommonLine(std::string_view rest)
    {
        if (state != STATE_TEXT || !text.empty() || !tag.empty())
            return 0;
        std::size_t i = SkipIndent(rest, 0);
        if (i == rest.size() || rest[i] != '<')
            return 0;
        i = SkipBlanks(rest, i + 1);
        // The blanks before the tag's name, and after the tag up to the line's end, count as
        // text for a tree builder.
        const std::size_t blanks = i - 1;
        const std::size_t length = ReadCommonTag(rest.substr(i));
        if (length == 0)
            return 0;
        i += length;
        std::size_t end = i;
        while (end < rest.size() && IsTrailingBlank(rest[end]))
            ++end;
        if (end == rest.size() || rest[end] == '\n') {
            const std::size_t used = end == rest.size() ? end : end + 1;
            if (builder)
                builder->SkipText(blanks + (used - i));
            return used;
        }
        if (builder)
            builder->SkipText(blanks);
        // More on this line: the rest of it is fed.
        const std::size_t lineFeed = Find(rest.substr(i), '\n');
        if (lineFeed == npos) {
            Feed(rest.substr(i));
            return rest.size();
        }
        Feed(rest.substr(i, lineFeed));
        if (builder)
            builder->SkipText(1);
        return i + lineFeed + 1;
    }

private:
    // The common tags, read in one pass where they lie: an end tag for the tree builder
    // (which needs no name), and the common start tag (ScanCommonStartTag), whose attributes
    // the tree builder takes as they lie in the input when they read so (the node copies them
    // once, into its own block); the tag reader makes them into views otherwise. `piece`
    // starts after the "<" and the blanks after it. Returns the length read, up to and with
    // the ">", or 0 for any other tag. Neither kind is looked for past a line feed (where a
    // file's line would end). Put in place in each of its callers, the loops that read tag
    // after tag.
    VOSK_XML_INLINE std::size_t ReadCommonTag(std::string_view piece)
    {
        if (piece.empty())
            return 0;
        if (piece[0] == '/')
            return builder ? ReadEndTag(piece) : 0;
        if (builder) {
            if (const std::size_t length = ReadStartTag<true>(piece))
                return length;
        }
        return ReadStartTag<false>(piece);
    }

    // The end tag `piece` for the tree builder ("/" first), as ReadCommonTag.
    VOSK_XML_INLINE std::size_t ReadEndTag(std::string_view piece)
    {
        // The name an end tag repeats counts as text (any end tag closes the open element).
        if (const std::size_t length = builder->OpenElementEndTag(piece)) {
            builder->CloseElement();
            builder->SkipText(length - 2);
            return length;
        }
        // Up to the ">" (a NUL in the tag leaves it to the general path).
        const std::size_t i = static_cast<std::size_t>(IsEndTagByte.FindStop(piece.data() + 1) - piece.data());
        if (i >= piece.size() || piece[i] != '>')
            return 0;
        builder->CloseElement();
        builder->SkipText(i - 1);
        return i + 1;
    }

    // The common start tag. For the tree builder, when its attributes read as they lie (the
    // common case): handed over so, as the node takes them (it copies them once, into its
    // own block); 0 for any other tag, left to the form below (the tree is the same either
    // way). Otherwise: any common start tag, through the tag reader's views. Returns the
    // length read, as ReadCommonTag.
    template <bool asLaid>
    std::size_t ReadStartTag(std::string_view piece)
    {
        CRawStartTag::CList list;  // left unset: only the first entries are read
        CRawStartTag raw;
        const std::size_t length = ScanCommonStartTag<asLaid>(piece, list, raw);
        if (length == 0)
            return 0;
        if constexpr (asLaid) {
            builder->OpenTagElement(std::string_view(raw.name), piece.size(), raw.attributes, raw.count,
                                    raw.TextSize());
            if (raw.emptyElement)
                builder->CloseElement();
        } else {
            tagReader.TakeCommon(raw);
            // The attributes' text counts as it lies: entities whole, and repeated names too.
            if (builder &&
                !builder->SkipText(raw.TextSize() - (raw.count > 0 ? 4 * raw.count - 2 : 0) - KeptAttributeBytes()))
                return length;
            SendStartTag();
        }
        return length;
    }

    // A comment runs to "-->", so a ">" inside it does not end it.
    static bool IsOpenComment(std::string_view t)
    {
        return t.size() >= 3 && t[0] == '!' && t[1] == '-' && t[2] == '-' &&
               !(t.size() >= 5 && t[t.size() - 2] == '-' && t[t.size() - 1] == '-');
    }

    // For the tree builder, before a piece is added to a text or tag collected over lines:
    // whether the whole of it still keeps within the tree's text bytes (a comment or a text of
    // many megabytes spread over lines stops the tree when it passes them, not after it was
    // collected). Counted only once the text or tag is handed over.
    bool AdmitsCollected(const std::string& collected, std::string_view piece)
    {
        return !builder || builder->AdmitsTextBytes(collected.size() + piece.size());
    }

    // The piece less its leading blanks, which count as text for a tree builder.
    std::string_view SkipFront(std::string_view piece)
    {
        const std::string_view rest = TrimFront(piece);
        if (builder)
            builder->SkipText(piece.size() - rest.size());
        return rest;
    }

    void FlushText(std::string_view run)
    {
        const std::size_t given = run.size();
        while (run.size() >= 2 && run.back() == '\n')
            run.remove_suffix(1);
        if (run.empty())
            return;
        // A run of blanks is an empty text (it replaces the element's text as any run does).
        run = Trim(run);
        if (builder) {
            // What trimming left out counts as text.
            builder->SkipText(given - run.size());
            KeepRun(run);
            return;
        }
        if (Find(run, '&') == npos) {
            decoded.assign(run.data(), run.size());
        } else {
            decoded.clear();
            AppendXmlDecoded(decoded, run);
        }
        if (handler)
            handler->Characters(decoded);
    }

    // A trimmed text run for the tree builder: decoded straight into its place.
    void KeepRun(std::string_view run)
    {
        if (!builder->HasOpenElement()) {
            builder->SkipText(run.size());
            return;
        }
        // An entity counts as text whole: what its characters do not count is counted apart.
        const CXmlHandler::CTextRoom room = builder->OpenTextRoom(run.size());
        if (room.begin) {
            const std::size_t size = static_cast<std::size_t>(WriteXmlDecoded(room.begin, run) - room.begin);
            builder->KeepText(size);
            builder->SkipText(run.size() - size);
            return;
        }
        // Too long for a chunk: a text with no entity is kept as it stands, and one whose
        // decoded length already passes the tree's limit is refused before it is written out
        // (a hostile file's text of many megabytes costs one scan).
        if (Find(run, '&') == npos) {
            builder->TakeText(run);
            return;
        }
        if (!builder->AdmitsTextBytes(XmlDecodedSize(run)))
            return;
        decoded.clear();
        AppendXmlDecoded(decoded, run);
        builder->TakeText(decoded);
        builder->SkipText(run.size() - decoded.size());
    }

    void ProcessTag(std::string_view t)
    {
        const std::size_t given = t.size();
        t = Trim(t);
        while (t.size() >= 2 && t.back() == '\n')
            t.remove_suffix(1);
        if (builder && !builder->SkipText(given - t.size()))
            return;
        if (t.empty())
            return;
        if (t.front() == '/') {
            SendEndTag(t.substr(1));
            return;
        }
        if (t.front() == '!' || t.front() == '?') {
            // Comments, declarations and sections the dialect does not read are text all the
            // same: a tree builder counts them against its limit.
            if (builder)
                builder->SkipText(t.size());
            return;
        }
        // A tag of more attributes than the tree may take is not read at all. A tag of this
        // uncommon shape counts as text whole, its blanks, quotes and signs too: one longer
        // than the text the tree may still count is not read either.
        if (builder) {
            if (!builder->AdmitsTag(t))
                return;
            if (t.size() > builder->TextBytesLeft()) {
                builder->SkipText(t.size());
                return;
            }
        }
        if (!tagReader.Read(t))
            return;
        if (builder && !builder->SkipText(t.size() - tagReader.GetName().size() - KeptAttributeBytes()))
            return;
        SendStartTag();
    }

    // The bytes of the names and values of the attributes the tag reader holds.
    std::size_t KeptAttributeBytes() const
    {
        std::size_t bytes = 0;
        const CXmlAttributeView* const views = tagReader.GetAttributes();
        for (std::size_t i = 0; i < tagReader.GetAttributeCount(); ++i)
            bytes += views[i].name.size() + views[i].value.size();
        return bytes;
    }

    void SendEndTag(std::string_view endName)
    {
        if (builder) {
            builder->CloseElement();
            builder->SkipText(endName.size());
        } else if (handler) {
            name.assign(endName.data(), endName.size());
            handler->EndElement(name);
        }
    }

    // The start tag the tag reader holds.
    void SendStartTag()
    {
        const std::string_view elementName = tagReader.GetName();
        const bool empty = tagReader.IsEmptyElement();
        if (builder) {
            builder->OpenElement(elementName, elementName.size(), tagReader.GetAttributes(),
                                 tagReader.GetAttributeCount());
            if (empty)
                builder->CloseElement();
            return;
        }
        if (!handler)
            return;
        // Other handlers are given strings.
        name.assign(elementName.data(), elementName.size());
        const std::size_t count = tagReader.GetAttributeCount();
        const CXmlAttributeView* views = tagReader.GetAttributes();
        attributes.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            attributes[i].name.assign(views[i].name.data(), views[i].name.size());
            attributes[i].value.assign(views[i].value.data(), views[i].value.size());
        }
        handler->StartElement(name, attributes);
        if (empty)
            handler->EndElement(name);
    }

    CXmlHandlerInterface* handler = nullptr;
    CXmlHandler* builder = nullptr;  // the handler, when it builds a tree
    int state = STATE_TEXT;
    std::string text;
    std::string tag;
    std::string decoded;
    CXmlTagReader tagReader;
    // What handlers other than the tree builder are given.
    std::string name;
    CXmlAttributeList attributes;
};

CXmlParser::CXmlParser() : impl(new CImpl) {}

CXmlParser::~CXmlParser() = default;

void CXmlParser::SetHandler(CXmlHandlerInterface* handler) { impl->SetHandler(handler); }

bool CXmlParser::ParseFile(const std::string& fileName)
{
    impl->Begin();
    platform::CFileBytes contents;
    // A FIFO or a device is refused rather than waited on.
    const bool read = platform::ReadRegularFile(fileName, contents);
    if (read) {
        impl->Expect(contents.View().size());
        impl->FeedLines(contents.View());
    }
    impl->End();
    return read;
}

bool CXmlParser::ParseFile(const std::string& fileName, CXmlHandlerInterface* handler)
{
    SetHandler(handler);
    return ParseFile(fileName);
}

bool CXmlParser::ParseFile(const std::string& fileName, CXmlHandlerInterface& handler)
{
    return ParseFile(fileName, &handler);
}

void CXmlParser::ParseLines(const std::string& text, CXmlHandlerInterface& handler)
{
    SetHandler(&handler);
    impl->Begin();
    impl->Expect(text.size());
    impl->FeedLines(text);
    impl->End();
}

void CXmlParser::ParseString(const std::string& text)
{
    impl->Begin();
    impl->Expect(text.size());
    impl->Feed(text);
    impl->End();
}

void CXmlParser::ParseString(const std::string& text, CXmlHandlerInterface* handler)
{
    SetHandler(handler);
    ParseString(text);
}

void CXmlParser::ParseString(const std::string& text, CXmlHandlerInterface& handler)
{
    ParseString(text, &handler);
}

}  // namespace vosk
