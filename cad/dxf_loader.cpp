// Reading ASCII DXF files (R12 to R2018) into the drawing model: group pairs with their line
// numbers, text decoded to UTF-8, then one pass per section. Unmodelled entities are kept raw.
#include <sys/mman.h>
#include <algorithm>
#include <cctype>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "cad/dxf_io.h"
#include "cad/names.h"
#include "core/decimal_text.h"
#include "core/file_check.h"
#include "core/text.h"
#include "core/text_encoding.h"

namespace velsorn::cad {

namespace {

// A table entry with only its name given.
template <typename T>
T Named(std::string name) {
    T t;
    t.name = std::move(name);
    return t;
}

// The casts matter: bytes from 0x80 up, as in Japanese text, are negative where char is signed,
// and isspace is undefined for such values. The result is a view into the argument and must not
// outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) { return UpperAscii(a) == UpperAscii(b); }

// Drawing-model spelling of the three linetype names every drawing has.
std::string CanonicalLinetype(std::string_view name) {
    std::string up = UpperAscii(name);
    if (up == "BYLAYER" || up == "BYBLOCK" || up == "CONTINUOUS") return up;
    return std::string(name);
}

// The lines of a file without their line ends (LF or CR LF), from text in memory or read from
// disk in blocks, so that a large file is never held whole.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line, valid until the next call; false after the last line.
    virtual bool Next(std::string_view& line) = 0;
    // Whether the last line has been handed out.
    virtual bool AtEnd() = 0;
};

class TextLines : public LineSource {
public:
    // Holds only a view: the text must outlive this object and each line it hands out.
    explicit TextLines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& out) override {
        // A line end at the very end of the text starts no further line: "a\n" gives "a" and
        // stops. Without a final line end the position goes one past the size, which this test
        // covers as well.
        if (pos_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        out = text_.substr(pos_, end - pos_);
        if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
        pos_ = end + 1;
        return true;
    }
    bool AtEnd() override { return pos_ >= text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Opening a pipe would wait for a writer for ever, and a folder reads as an empty file: only
// regular files are opened.
std::ifstream OpenRegular(const std::filesystem::path& file, const std::string& name) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) throw DxfFileError(name, 0, "フォルダです。図面ファイルではありません");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw DxfFileError(name, 0, "通常のファイルではありません (パイプやデバイスは図面ではありません)");
    return std::ifstream(file, std::ios::binary);
}

class FileLines : public LineSource {
public:
    FileLines(const std::filesystem::path& file, const std::string& name) : in_(OpenRegular(file, name)), name_(name) {
        if (!in_) {
            const std::string why = UnreadableReason(file);
            throw DxfFileError(name, 0, "ファイルを開けません: " + (why.empty() ? "読み込めません" : why));
        }
        // A small file gets a block of its own size (one byte more, so that its end is seen at once).
        std::error_code ec;
        const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
        if (!ec) block_ = static_cast<std::size_t>(std::clamp<std::uintmax_t>(bytes + 1, 4096, kBlock));
    }
    bool Next(std::string_view& out) override {
        for (;;) {
            const char* start = buf_.data() + pos_;
            // Most lines are a few bytes long: a plain loop beats a library call per line.
            const char* nl = start;
            const char* const stop = buf_.data() + end_;
            while (nl != stop && *nl != '\n') ++nl;
            if (nl != stop) {
                std::size_t len = static_cast<std::size_t>(nl - start);
                pos_ += len + 1;
                if (len > 0 && start[len - 1] == '\r') --len;
                out = std::string_view(start, len);
                return true;
            }
            if (eof_) {
                if (pos_ >= end_) return false;
                std::size_t len = end_ - pos_;
                pos_ = end_;
                if (start[len - 1] == '\r') --len;
                out = std::string_view(start, len);
                return true;
            }
            Fill();
        }
    }
    bool AtEnd() override {
        while (pos_ >= end_ && !eof_) Fill();
        return pos_ >= end_;
    }

private:
    // Keeps the unread part and appends the next block; grows the buffer for a very long line.
    void Fill() {
        const std::size_t rest = end_ - pos_;
        if (pos_ > 0) std::memmove(buf_.data(), buf_.data() + pos_, rest);
        pos_ = 0;
        end_ = rest;
        if (buf_.empty()) buf_.resize(block_);
        if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // one line longer than the buffer
        in_.read(buf_.data() + end_, static_cast<std::streamsize>(buf_.size() - end_));
        end_ += static_cast<std::size_t>(in_.gcount());
        if (in_.bad()) throw DxfFileError(name_, 0, "ファイルを読み込めません");
        if (!in_) eof_ = true;
    }

    static constexpr std::size_t kBlock = 1 << 20;
    std::size_t block_ = kBlock;
    std::ifstream in_;
    const std::string& name_;
    std::vector<char> buf_;
    std::size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
};

// One group: its code and its value (decoded to UTF-8, \U+XXXX escapes resolved).
struct Pair {
    int code = 0;
    int line = 0;  // line of the group code; the value is on the next line
    std::string value;
};

// The groups of a file, tokenized as the loader reaches them and forgotten once it has moved past
// them, so that memory holds the drawing but never the file or a list of all its groups.
class PairStream {
public:
    // Keeps references to the line source and the file name, both of which must outlive the
    // stream.
    PairStream(LineSource& lines, const std::string& file) : lines_(lines), file_(file) {}

    // Decodes the values of the groups tokenized from now on.
    void SetDecoder(std::function<void(Pair&)> decode) { decode_ = std::move(decode); }

    // The group at absolute index i, tokenizing up to it; nullptr past the last group.
    const Pair* Find(std::size_t i) {
        // Asking for a released group is a mistake in the loader and not in the file, hence
        // logic_error instead of DxfFileError.
        if (i < base_) throw std::logic_error("DXF group read after it was released");
        const std::size_t offset = i - base_;
        while (offset >= count_)
            if (!Next()) return nullptr;
        // With 1024 groups released, group 2500 has offset 1476 and lies in block 1 at place 452.
        // The pointer stays good until Release drops that block.
        return &blocks_[offset / kBlock][offset % kBlock];
    }
    // Forgets the groups before index i; nothing before it may be looked at again. Whole blocks
    // are dropped and kept for reuse, with the room their values had.
    void Release(std::size_t i) {
        // Example: with 3000 groups held and the first 2100 no longer needed, two blocks go, the
        // base rises by 2048 and 952 groups stay. The 52 groups before i in the third block are
        // kept along with it. Testing the count as well keeps the unsigned subtraction from
        // wrapping.
        std::size_t dropped = 0;
        while (i - base_ >= kBlock && count_ >= kBlock && dropped < blocks_.size()) {
            // A block moved to the spare list is overwritten when it is used again, so pointers to
            // its groups must be given up before the release, even though the memory still exists.
            spare_.push_back(std::move(blocks_[dropped++]));
            base_ += kBlock;
            count_ -= kBlock;
        }
        if (dropped) blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(dropped));
    }
    // Value line of the last group read (the line before the end of the file at the end).
    int LastValueLine() const { return lastLine_ + 1; }

private:
    bool NextLine(std::string_view& out) {
        if (!lines_.Next(out)) return false;
        if (++line_ == 1) {
            if (out.substr(0, 3) == "\xEF\xBB\xBF") out.remove_prefix(3);
            if (out.substr(0, 18) == "AutoCAD Binary DXF")
                throw DxfFileError(file_, 1, "バイナリ DXF は読み込めません。図面を ASCII DXF で保存して下さい");
        }
        return true;
    }

    bool Next() {
        if (done_) return false;
        std::string_view codeLine, valueLine;
        if (!NextLine(codeLine)) return done_ = true, false;
        std::string_view t = Trim(codeLine);
        if (t.empty() && lines_.AtEnd()) return done_ = true, false;  // blank last line
        int code = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), code);
        if (t.empty() || ec != std::errc() || p != t.data() + t.size() || code < 0)
            throw DxfFileError(file_, line_,
                               "グループコード (整数) があるべき所に \"" + std::string(codeLine.substr(0, 40)) +
                                   "\" があります");
        const int codeLineNo = line_;
        if (!NextLine(valueLine))
            throw DxfFileError(file_, codeLineNo,
                               "グループコード " + std::to_string(code) + " の値がないままファイルが終わっています");
        if (count_ == blocks_.size() * kBlock) {
            if (spare_.empty()) {
                blocks_.push_back(std::make_unique<Pair[]>(kBlock));
            } else {
                blocks_.push_back(std::move(spare_.back()));
                spare_.pop_back();
            }
        }
        Pair& pr = blocks_[count_ / kBlock][count_ % kBlock];
        ++count_;
        pr.code = code;
        pr.line = codeLineNo;
        pr.value = code == 0 ? Trim(valueLine) : valueLine;
        lastLine_ = codeLineNo;
        if (decode_) decode_(pr);
        if (code == 0 && pr.value == "EOF") done_ = true;
        return true;
    }

    LineSource& lines_;
    const std::string& file_;
    int line_ = 0, lastLine_ = 0;
    bool done_ = false;
    // The held groups in blocks that never move, so references stay valid while more are read.
    static constexpr std::size_t kBlock = 1024;
    std::vector<std::unique_ptr<Pair[]>> blocks_, spare_;
    std::size_t base_ = 0;   // absolute index of the first held group
    std::size_t count_ = 0;  // groups held
    std::function<void(Pair&)> decode_;
};

// Growing the entity lists moves the entities instead of copying them.
static_assert(std::is_nothrow_move_constructible_v<Entity>);

// The handles claimed so far. Files mostly number their objects in increasing order: those
// handles go to a sorted list at no cost; the others to an open-addressing table (0 marks a free
// slot, and handle 0 is never claimed).
class HandleSet {
public:
    // False when h was already there.
    bool Insert(Handle h) {
        // A handle above the highest rising one cannot be in the table either: handles in the
        // table were below that highest value when they came, and it only grows. So no search is
        // needed here.
        if (rising_.empty() || h > rising_.back()) {
            rising_.push_back(h);
            return true;
        }
        // After 10 and 20, a 15 breaks the order and goes to the table, while a second 20 is found
        // here.
        if (std::binary_search(rising_.begin(), rising_.end(), h)) return false;
        return InsertOther(h);
    }

private:
    bool InsertOther(Handle h) {
        // Keeps the table at most half full, so the search below always meets a free slot and
        // ends. A table of 64 slots grows when the 33rd handle comes.
        if (2 * (size_ + 1) > slots_.size()) Grow();
        // The mask works as a remainder because the size is a power of two: 64 at first, then
        // doubled each time.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t k = Hash(h) & mask;; k = (k + 1) & mask) {
            if (slots_[k] == h) return false;
            if (slots_[k] == 0) {
                slots_[k] = h;
                ++size_;
                return true;
            }
        }
    }
    // The finaliser of splitmix64: neighbouring handles land far apart.
    static std::size_t Hash(Handle h) {
        h ^= h >> 30;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 27;
        h *= 0x94D049BB133111EBull;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
    void Grow() {
        // After the swap `old` holds the former table and its handles are entered anew, since
        // their places depend on the size. The count restarts at 0 because InsertOther counts them
        // again; at twice the size this cannot set off another Grow.
        std::vector<Handle> old(std::max<std::size_t>(64, slots_.size() * 2), 0);
        old.swap(slots_);
        size_ = 0;
        for (Handle h : old)
            if (h != 0) InsertOther(h);
    }
    std::vector<Handle> rising_;
    std::vector<Handle> slots_;
    std::size_t size_ = 0;
};

// Memory straight from the system for the entity chunks, handed back as soon as a chunk is freed
// (the heap would keep freed chunks of this size and the peak would double).
template <class T>
struct SystemPages {
    using value_type = T;
    SystemPages() = default;
    // Containers convert an allocator to one for another type; there is no state to carry over.
    template <class U>
    SystemPages(const SystemPages<U>&) {}
    T* allocate(std::size_t n) {
        void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) { ::munmap(p, n * sizeof(T)); }
    // All instances are equal, so memory obtained through one can be freed through another and
    // vectors can pass their storage on when moved.
    friend bool operator==(const SystemPages&, const SystemPages&) { return true; }
};

// Entities gathered in fixed-size chunks and moved once into a list of the exact size: a growing
// vector would hold twice the entities at its last doubling.
class EntityChunks {
public:
    void push_back(Entity&& e) {
        // The full size is reserved at once, so a chunk never grows and its entities are moved
        // only once, in Take.
        if (chunks_.empty() || chunks_.back().size() == kChunk) chunks_.emplace_back().reserve(kChunk);
        chunks_.back().push_back(std::move(e));
        ++size_;
    }
    // The last chunk held before may be partly filled and stays so: push_back looks only at the
    // last chunk and Take reads each by its own size. The order is this list first, then the
    // other.
    void Append(EntityChunks&& other) {
        for (auto& c : other.chunks_) chunks_.push_back(std::move(c));
        size_ += other.size_;
        other = {};
    }
    // Every entity in order; the chunks are freed one by one as they are moved out.
    std::vector<Entity> Take() {
        std::vector<Entity> all;
        all.reserve(size_);
        for (auto& c : chunks_) {
            std::move(c.begin(), c.end(), std::back_inserter(all));
            // Swapping with an empty chunk returns the pages now; clear() would keep them until
            // all chunks go, and the entities would take their room twice.
            Chunk().swap(c);
        }
        *this = {};
        return all;
    }

private:
    using Chunk = std::vector<Entity, SystemPages<Entity>>;
    static constexpr std::size_t kChunk = 4096;
    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
};

class Loader {
public:
    // openLines gives the file's lines from the start each time it is called.
    Loader(const std::string& file, std::function<std::unique_ptr<LineSource>()> openLines, PairStream& pairs)
        : file_(file), openLines_(std::move(openLines)), p_(pairs) {}

    DxfLoadReport Run(Drawing& out) {
        DecodeTexts();
        bool sawEof = false;
        while (Has(i_)) {
            const Pair& pr = At(i_);
            if (pr.code == 999) {
                ++i_;
                continue;
            }
            if (pr.code != 0)
                Fail(pr.line, "\"0\" と SECTION があるべき所にグループ " + std::to_string(pr.code) + " があります");
            if (pr.value == "EOF") {
                sawEof = true;
                break;
            }
            if (pr.value != "SECTION")
                Fail(pr.line, "SECTION があるべき所に \"" + std::string(pr.value) + "\" があります");
            ++i_;
            if (!Has(i_) || At(i_).code != 2) Fail(pr.line, "SECTION に名前 (グループ 2) がありません");
            std::string name(Trim(At(i_).value));
            section_ = name;
            sectionLine_ = pr.line;
            ++i_;
            if (name == "HEADER") ReadHeader();
            else if (name == "TABLES") ReadTables();
            else if (name == "BLOCKS") ReadBlocks();
            else if (name == "ENTITIES") ReadEntityList(model_, "ENDSEC", true);
            else if (name == "OBJECTS") ReadObjects();
            else SkipSection();
            ExpectEndsec();
        }
        if (!sawEof) report_.warnings.push_back("ファイルの終わりを示す EOF がありません");
        ReportReplacedText();
        d_.model_space = model_.Take();
        Finish();
        out = std::move(d_);
        return std::move(report_);
    }

private:
    [[noreturn]] void Fail(int line, const std::string& reason) { throw DxfFileError(file_, line, reason); }

    // This may read on in the file, so it can throw for a malformed group and does not just look
    // at what is there.
    bool Has(std::size_t i) { return p_.Find(i) != nullptr; }
    // The group at i, which Has has shown to exist.
    const Pair& At(std::size_t i) { return *p_.Find(i); }

    // Fails at the end of the file inside a section.
    void NeedMore() {
        if (!Has(i_))
            Fail(p_.LastValueLine(), std::to_string(sectionLine_) + " 行目から始まる " + section_ +
                                         " セクションの途中でファイルが終わっています");
    }

    void ExpectEndsec() {
        NeedMore();
        if (At(i_).code != 0 || At(i_).value != "ENDSEC")
            Fail(At(i_).line, "ENDSEC があるべき所に \"" + std::string(At(i_).value) + "\" があります");
        ++i_;
    }

    // ---- text ---------------------------------------------------------------------------------

    // Chooses the text encoding from the header, then decodes every group as it is tokenized.
    void DecodeTexts() {
        std::string codePage;
        std::unique_ptr<LineSource> lines = openLines_();
        PairStream header(*lines, file_);
        for (std::size_t k = 0;; ++k) {
            const Pair* pr = header.Find(k);
            if (!pr || (pr->code == 0 && pr->value == "ENDSEC")) break;
            header.Release(k);
            if (pr->code != 9) continue;
            const Pair* value = header.Find(k + 1);
            if (!value) break;
            std::string_view v = Trim(value->value);
            if (pr->value == "$ACADVER") report_.version = std::string(v);
            if (pr->value == "$DWGCODEPAGE") codePage = std::string(v);
        }
        bool utf8 = report_.version >= "AC1021";
        std::string chosen = codePage;
        if (!utf8 && IconvNameForCodePage(codePage).empty()) {
            if (!codePage.empty())
                report_.warnings.push_back("コードページ \"" + codePage + "\" は不明なため、文字列を " +
                                           std::string(kDefaultDwgCodePage) + " として読み込みました");
            chosen = std::string(kDefaultDwgCodePage);
        }
        if (utf8 && IconvNameForCodePage(codePage).empty()) chosen = std::string(kDefaultDwgCodePage);
        d_.code_page = UpperAscii(chosen);
        report_.encoding = utf8 ? "UTF-8" : d_.code_page;
        replacedWarningAt_ = report_.warnings.size();
        p_.SetDecoder([this, utf8](Pair& pr) {
            bool plain = true;  // ASCII without escapes, as nearly every value is
            for (char c : pr.value) plain = plain && !(static_cast<unsigned char>(c) & 0x80) && c != '\\';
            if (plain) return;
            if (!IsAscii(pr.value)) {
                std::string out;
                if (utf8) {
                    out = SanitizeUtf8(pr.value);
                    if (out != pr.value) ++replaced_;
                } else {
                    if (!conv_) conv_.emplace(d_.code_page);
                    out = conv_->toUtf8(pr.value);
                    if (out.find("\xEF\xBF\xBD") != std::string::npos) ++replaced_;
                }
                pr.value = std::move(out);
            }
            if (pr.value.find('\\') != std::string::npos) pr.value = DecodeUnicodeEscapes(pr.value);
        });
    }

    // The warning about undecodable text, where decoding would have put it before the rest.
    void ReportReplacedText() {
        if (!replaced_) return;
        report_.warnings.insert(report_.warnings.begin() + static_cast<std::ptrdiff_t>(replacedWarningAt_),
                                "文字列 " + std::to_string(replaced_) + " 個に " + report_.encoding +
                                    " として正しくないバイトがあったため、U+FFFD に置き換えました");
    }

    // ---- numbers ------------------------------------------------------------------------------

    [[noreturn]] void BadNumber(const Pair& pr) {
        Fail(pr.line + 1, "グループ " + std::to_string(pr.code) + ": \"" + std::string(pr.value.substr(0, 40)) +
                              "\" は数値ではありません");
    }

    // Coordinates and reals; "inf", "nan" and numbers beyond the range are no numbers.
    long double Coord(const Pair& pr) {
        long double v = 0;
        if (!ParseDecimalReal(pr.value, v)) BadNumber(pr);
        return v;
    }
    double Real(const Pair& pr) { return static_cast<double>(Coord(pr)); }
    int Int(const Pair& pr) {
        std::int32_t v = 0;
        if (ParseDecimalInt(pr.value, v)) return v;
        long double r = Coord(pr);  // some programs write integers as reals
        if (r != std::trunc(r) || r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
            BadNumber(pr);
        return static_cast<int>(r);
    }
    Handle Hex(const Pair& pr) {
        std::string_view t = Trim(pr.value);
        Handle v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
        if (t.empty() || ec != std::errc() || p != t.data() + t.size())
            Fail(pr.line + 1, "グループ " + std::to_string(pr.code) + ": \"" + std::string(pr.value.substr(0, 40)) +
                                  "\" はハンドルではありません");
        return v;
    }

    // Notes a handle that the drawing keeps outside its tables and entities.
    Handle Note(Handle h) {
        maxHandle_ = std::max(maxHandle_, h);
        return h;
    }
    // A handle the file need not have had right (such groups were once skipped unread): 0 when it
    // is no handle, noted otherwise.
    Handle Soft(const Pair& pr) {
        std::string_view t = Trim(pr.value);
        Handle h = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), h, 16);
        return ec == std::errc() && p == t.data() + t.size() ? Note(h) : 0;
    }

    // Notes a handle of an object the drawing does not keep, so that new handles stay clear of it.
    void NoteHandle(std::string_view value) {
        std::string_view t = Trim(value);
        Handle h = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), h, 16);
        // A value that is no handle is ignored here, since the object is not kept anyway. "1A0"
        // raises the highest handle to at least 416, but the handle is not marked as used.
        if (ec == std::errc() && p == t.data() + t.size()) maxHandle_ = std::max(maxHandle_, h);
    }

    // ---- group lists --------------------------------------------------------------------------

    // The groups from the current position to the next group 0 (comments dropped).
    std::vector<const Pair*> TakeGroups() {
        // The pointers lead into the stream's blocks and are good until the groups are released;
        // the list must not be kept beyond that.
        std::vector<const Pair*> g;
        TakeGroupsInto(g);
        return g;
    }
    void TakeGroupsInto(std::vector<const Pair*>& g) {
        g.clear();
        for (; Has(i_) && At(i_).code != 0; ++i_)
            if (At(i_).code != 999) g.push_back(&At(i_));
        // On return there is a group at the current position, and it has code 0. Callers rely on
        // this when they read its value without a further test.
        NeedMore();
    }

    // A handle read from group 5 (or 105); 0 when absent. A repeated handle is dropped so that
    // Finish gives the object a new one.
    Handle Claim(Handle h, int line) {
        // The first object to claim a handle keeps it. Zero is returned before it reaches the set,
        // where it would mean a free slot.
        if (h == 0) return 0;
        maxHandle_ = std::max(maxHandle_, h);
        if (!seen_.Insert(h)) {
            ++duplicateHandles_;
            (void)line;
            return 0;
        }
        return h;
    }

    // ---- HEADER -------------------------------------------------------------------------------

    void ReadHeader() {
        while (true) {
            NeedMore();
            const Pair& pr = At(i_);
            if (pr.code == 0) return;
            ++i_;
            if (pr.code != 9) continue;
            std::string name(pr.value);
            std::string joined;
            Handle seed = 0;
            // A variable with several groups becomes one text with commas: a point given as 1.5, 2
            // and 0 is stored as "1.5,2,0". The loop stops at the next variable or at the end of
            // the section.
            for (; Has(i_) && At(i_).code != 9 && At(i_).code != 0; ++i_) {
                if (At(i_).code == 999) continue;
                if (!joined.empty()) joined += ',';
                joined += Trim(At(i_).value);
                if (name == "$HANDSEED") seed = Hex(At(i_));
            }
            // The seed is kept as a number beside its text, because Finish needs it to choose the
            // first new handle.
            if (name == "$HANDSEED") handSeed_ = seed;
            d_.header[name] = joined;
        }
    }

    // ---- TABLES -------------------------------------------------------------------------------

    void ReadTables() {
        while (true) {
            NeedMore();
            const Pair& pr = At(i_);
            if (pr.code == 0 && pr.value == "ENDSEC") return;
            if (pr.code != 0 || pr.value != "TABLE")
                Fail(pr.line, "TABLE があるべき所に \"" + std::string(pr.value) + "\" があります");
            ++i_;
            std::string table;
            Handle tableHandle = 0;
            for (const Pair* g : TakeGroups()) {
                if (g->code == 2) table = std::string(Trim(g->value));
                if (g->code == 5) tableHandle = Soft(*g);
            }
            if (Handle* kept = TableHandle(table)) *kept = tableHandle;
            while (true) {
                NeedMore();
                const Pair& rec = At(i_);
                if (rec.value == "ENDTAB") {
                    ++i_;
                    TakeGroups();
                    break;
                }
                if (rec.value == "ENDSEC") Fail(rec.line, table + " テーブルに ENDTAB がありません");
                ++i_;
                auto groups = TakeGroups();
                if (rec.value == "LAYER") ReadLayer(groups);
                else if (rec.value == "LTYPE") ReadLinetype(groups);
                else if (rec.value == "STYLE") ReadStyle(groups);
                else if (rec.value == "BLOCK_RECORD") ReadBlockRecord(groups);
                else if (rec.value == "APPID") ReadAppId(groups);
                else if (rec.value == "VPORT") ReadStandardRecord(groups, 5, "*ACTIVE", d_.structure.active_vport);
                else if (rec.value == "DIMSTYLE")  // in an R12 DIMSTYLE, group 5 is a block name
                    ReadStandardRecord(groups, 105, "STANDARD", d_.structure.standard_dimstyle);
                else
                    for (const Pair* g : groups)
                        if (g->code == 5) NoteHandle(g->value);
            }
        }
    }

    Handle* TableHandle(std::string_view table) {
        FileStructure& fs = d_.structure;
        const std::pair<std::string_view, Handle*> tables[] = {
            {"VPORT", &fs.vport_table}, {"LTYPE", &fs.ltype_table},       {"LAYER", &fs.layer_table},
            {"STYLE", &fs.style_table}, {"VIEW", &fs.view_table},         {"UCS", &fs.ucs_table},
            {"APPID", &fs.appid_table}, {"DIMSTYLE", &fs.dimstyle_table}, {"BLOCK_RECORD", &fs.block_table}};
        for (const auto& [name, field] : tables)
            if (SameName(table, name)) return field;
        return nullptr;
    }

    // The handle of the first record named `name` (the one record of its table that the saved
    // file writes); the other records' handles are only noted.
    void ReadStandardRecord(const std::vector<const Pair*>& groups, int handleCode, std::string_view name,
                            Handle& kept) {
        Handle h = 0;
        bool named = false;
        for (const Pair* g : groups) {
            if (g->code == handleCode) h = Soft(*g);
            if (g->code == 2) named = SameName(Trim(g->value), name);
        }
        if (named && kept == 0) kept = h;
    }

    void ReadLayer(const std::vector<const Pair*>& groups) {
        Layer l;
        int flags = 0;
        for (const Pair* g : groups) {
            switch (g->code) {
                case 2: l.name = g->value; break;
                case 62: l.color = Int(*g); break;
                case 6: l.linetype = CanonicalLinetype(g->value); break;
                case 70: flags = Int(*g); break;
                case 5: l.handle = Claim(Hex(*g), g->line); break;
            }
        }
        l.frozen = flags & 1;
        l.locked = flags & 4;
        if (l.name.empty()) return report_.warnings.push_back("名前のない画層は読み込みませんでした");
        if (l.color == 0) l.color = 7;
        for (const Layer& o : d_.layers)
            if (SameName(o.name, l.name))
                return report_.warnings.push_back("画層 \"" + l.name +
                                                  "\" が二重に定義されています。最初の定義を使います");
        d_.layers.push_back(std::move(l));
    }

    void ReadLinetype(const std::vector<const Pair*>& groups) {
        Linetype lt;
        bool complex = false;
        for (const Pair* g : groups) {
            switch (g->code) {
                case 2: lt.name = CanonicalLinetype(g->value); break;
                case 3: lt.description = g->value; break;
                case 49: lt.pattern.push_back(Real(*g)); break;
                case 74: complex = complex || Int(*g) != 0; break;
                case 5: lt.handle = Claim(Hex(*g), g->line); break;
            }
        }
        if (lt.name.empty()) return;
        if (complex)
            report_.warnings.push_back("線種 \"" + lt.name + "\" の形状と文字は読み込めません (破線は保持します)");
        for (const Linetype& o : d_.linetypes)
            if (SameName(o.name, lt.name)) return;
        d_.linetypes.push_back(std::move(lt));
    }

    void ReadStyle(const std::vector<const Pair*>& groups) {
        TextStyle s;
        int flags = 0;
        for (const Pair* g : groups) {
            switch (g->code) {
                case 2: s.name = g->value; break;
                case 3: s.font = g->value; break;
                case 4: s.bigfont = g->value; break;
                case 40: s.height = Real(*g); break;
                case 41: s.width_factor = Real(*g); break;
                case 70: flags = Int(*g); break;
                case 5: s.handle = Claim(Hex(*g), g->line); break;
            }
        }
        if (s.name.empty() || (flags & 1)) return;  // shape files loaded for linetypes are no text styles
        for (const TextStyle& o : d_.text_styles)
            if (SameName(o.name, s.name)) return;
        d_.text_styles.push_back(std::move(s));
    }

    void ReadBlockRecord(const std::vector<const Pair*>& groups) {
        std::string name;
        Handle h = 0, layout = 0;
        for (const Pair* g : groups) {
            if (g->code == 2) name = g->value;
            if (g->code == 5) h = Hex(*g);
            if (g->code == 340) layout = Soft(*g);
        }
        if (name.empty()) return;
        blockRecords_[UpperAscii(name)] = h;
        FileStructure& fs = d_.structure;
        if (LayoutBlockOf(name) == LayoutBlock::Model && fs.model_record == 0)
            fs.model_record = Note(h), fs.model_layout = Note(layout);
        if (UpperAscii(name) == "*PAPER_SPACE" && fs.paper_record == 0)
            fs.paper_record = Note(h), fs.paper_layout = Note(layout);
    }

    void ReadAppId(const std::vector<const Pair*>& groups) {
        AppId a;
        for (const Pair* g : groups) {
            if (g->code == 2) a.name = std::string(Trim(g->value));
            if (g->code == 5) a.handle = Claim(Hex(*g), g->line);
        }
        if (SameName(a.name, "ACAD") && d_.structure.acad_appid == 0) d_.structure.acad_appid = a.handle;
        // ACAD is every drawing's and written by the saving itself.
        if (a.name.empty() || SameName(a.name, "ACAD") || KnownAppId(a.name)) return;
        d_.app_ids.push_back(std::move(a));
    }
    bool KnownAppId(std::string_view name) const {
        for (const AppId& a : d_.app_ids)
            if (SameName(a.name, name)) return true;
        return false;
    }

    // ---- BLOCKS -------------------------------------------------------------------------------

    void ReadBlocks() {
        while (true) {
            NeedMore();
            const Pair& pr = At(i_);
            if (pr.code == 0 && pr.value == "ENDSEC") return;
            if (pr.code != 0 || pr.value != "BLOCK")
                Fail(pr.line, "BLOCK があるべき所に \"" + std::string(pr.value) + "\" があります");
            int blockLine = pr.line;
            ++i_;
            Block b;
            Handle own = 0;
            int flags = 0;
            for (const Pair* g : TakeGroups()) {
                switch (g->code) {
                    case 2: b.name = g->value; break;
                    case 10: b.base.x = Coord(*g); break;
                    case 20: b.base.y = Coord(*g); break;
                    case 30: b.base.z = Coord(*g); break;
                    case 70: flags = Int(*g); break;
                    case 5: own = Hex(*g); break;
                }
            }
            EntityChunks contents;
            std::string up = UpperAscii(b.name);
            const LayoutBlock layout = LayoutBlockOf(b.name);
            const bool model = layout == LayoutBlock::Model, paper = layout == LayoutBlock::Paper;
            ReadEntityList(contents, "ENDBLK", false, paper);
            ++i_;  // ENDBLK
            Handle end = 0;
            for (const Pair* g : TakeGroups())
                if (g->code == 5) end = Soft(*g);
            if (b.name.empty()) Fail(blockLine, "BLOCK に名前 (グループ 2) がありません");
            FileStructure& fs = d_.structure;
            if (model) {
                if (fs.model_begin == 0 && fs.model_end == 0) fs.model_begin = Note(own), fs.model_end = end;
                model_.Append(std::move(contents));
                continue;
            }
            if (paper) {  // its entities were counted as skipped while reading
                if ((up == "*PAPER_SPACE" || up == "$PAPER_SPACE") && fs.paper_begin == 0 && fs.paper_end == 0)
                    fs.paper_begin = Note(own), fs.paper_end = end;
                continue;
            }
            if (flags & 4)
                report_.warnings.push_back("ブロック \"" + b.name +
                                           "\" は外部参照です。通常のブロックとして保持します");
            auto rec = blockRecords_.find(up);
            // Without a record (R12) the block's own handle becomes its record's.
            const bool recorded = rec != blockRecords_.end() && rec->second;
            b.handle = Claim(recorded ? rec->second : own, blockLine);
            if (recorded) b.begin_handle = Note(own);
            b.end_handle = end;
            b.entities = contents.Take();
            if (!blockNames_.insert(up).second) {
                report_.warnings.push_back("ブロック \"" + b.name +
                                           "\" が二重に定義されています。最初の定義を使います");
                continue;
            }
            d_.blocks.push_back(std::move(b));
        }
    }

    // ---- entities -----------------------------------------------------------------------------

    // Reads entities up to the group 0 `terminator` (left unread) into `out`.
    void ReadEntityList(EntityChunks& out, std::string_view terminator, bool topLevel, bool paperBlock = false) {
        while (true) {
            p_.Release(i_);  // nothing of the entities before is looked at again
            NeedMore();
            const Pair& head = At(i_);
            if (head.code != 0)
                Fail(head.line,
                     "図形 (グループ 0) があるべき所にグループ " + std::to_string(head.code) + " があります");
            if (head.value == terminator) return;
            if (head.value == "ENDSEC" || head.value == "ENDBLK" || head.value == "EOF")
                Fail(head.line,
                     std::string(terminator) + " があるべき所に \"" + std::string(head.value) + "\" があります");
            std::string type(head.value);
            int line = head.line;
            ++i_;
            TakeGroupsInto(groups_);  // one buffer for every entity
            const std::vector<const Pair*>& groups = groups_;
            // Sub-entities that belong to this one: vertices of a POLYLINE, attributes of an INSERT.
            std::vector<std::pair<std::string, std::vector<const Pair*>>> subs;
            const char* subType = type == "POLYLINE" ? "VERTEX" : type == "INSERT" ? "ATTRIB" : nullptr;
            if (subType) {
                while (Has(i_) && At(i_).value == subType) {
                    ++i_;
                    subs.emplace_back(subType, TakeGroups());
                }
                if (Has(i_) && At(i_).value == "SEQEND") {
                    ++i_;
                    subs.emplace_back("SEQEND", TakeGroups());
                } else if (!subs.empty()) {
                    report_.warnings.push_back(std::to_string(line) + " 行目の " + type + " に SEQEND がありません");
                }
            }
            bool paper = paperBlock;
            if (topLevel)
                for (const Pair* g : groups)
                    if (g->code == 67 && Int(*g) == 1) paper = true;
            if (paper) {
                ++report_.skipped[type];
                ++paperSkipped_;
                continue;
            }
            // Model or paper space inserted as a block would put a layout inside a drawing, model
            // space inside itself; no definition can be saved for it that reads back as a block.
            if (type == "INSERT" && InsertsLayout(groups)) {
                ++report_.skipped[type];
                ++layoutInserts_;
                continue;
            }
            out.push_back(MakeEntity(type, groups, subs, line));
            ++report_.entities;
        }
    }

    // The block an insert names is its last group 2, as MakeEntity reads it.
    static bool InsertsLayout(const std::vector<const Pair*>& groups) {
        std::string_view block;
        for (const Pair* g : groups)
            if (g->code == 2) block = g->value;
        return LayoutBlockOf(block) != LayoutBlock::None;
    }

    void ReadCommon(Entity& e, const std::vector<const Pair*>& groups, int line) {
        for (const Pair* g : groups) {
            if (g->code >= 1000) {
                ReadXdata(e, *g);
                continue;
            }
            switch (g->code) {
                case 48: e.linetype_scale = Real(*g); break;
                case 370: e.lineweight = Int(*g); break;
                case 420: ++trueColours_; break;
                case 440: ++transparencies_; break;
                case 5: e.handle = Claim(Hex(*g), line); break;
                case 8: e.layer = g->value; break;
                case 6: e.linetype = CanonicalLinetype(g->value); break;
                case 62: e.color = Int(*g); break;
                case 39: e.thickness = Real(*g); break;
                case 210: e.normal.x = Coord(*g); break;
                case 220: e.normal.y = Coord(*g); break;
                case 230: e.normal.z = Coord(*g); break;
            }
        }
        if (e.layer.empty()) e.layer = "0";
    }

    // One group of extended data: numbers checked as every number is, and nothing before the
    // first application name, which no reader could attribute.
    void ReadXdata(Entity& e, const Pair& g) {
        if (g.code == 1001) {
            if (Trim(g.value).empty()) Fail(g.line + 1, "グループ 1001: アプリケーション名のない拡張データです");
            e.xdata.emplace_back(g.code, std::string(Trim(g.value)));
            if (!SameName(Trim(g.value), "ACAD") && !KnownAppId(Trim(g.value)))
                d_.app_ids.push_back(AppId{std::string(Trim(g.value)), 0});
            return;
        }
        if (e.xdata.empty()) {
            ++strayXdata_;
            return;
        }
        if (g.code >= 1010 && g.code <= 1059) (void)Coord(g);
        else if (g.code >= 1060 && g.code <= 1071) (void)Int(g);
        else if (g.code > 1071)
            Fail(g.line, "グループ " + std::to_string(g.code) + " は拡張データのグループではありません");
        e.xdata.emplace_back(g.code, std::string(g.value));
    }

    // Sets x, y or z of one of the points numbered from `base` (10, 11 ...) for group `code`.
    bool Point(const Pair& g, int base, TAcadPoint& pt) {
        // For base 11 the codes are 11, 21 and 31. The result tells whether the group was used, so
        // callers can chain several points or go on to other codes.
        if (g.code == base) pt.x = Coord(g);
        else if (g.code == base + 10) pt.y = Coord(g);
        else if (g.code == base + 20) pt.z = Coord(g);
        else return false;
        return true;
    }

    // The groups of an entity kept as read are written back as they are: numbers among them are
    // checked as the interpreted ones are, or "nan" would reach every reader of the saved file.
    void CheckRawNumber(const Pair& g) {
        const int c = g.code;
        const bool real = (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 160 && c <= 169) ||
                          (c >= 210 && c <= 239) || (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059);
        const bool integer = (c >= 60 && c <= 99) || (c >= 170 && c <= 179) || (c >= 270 && c <= 299) ||
                             (c >= 370 && c <= 389) || (c >= 400 && c <= 409) || (c >= 420 && c <= 459) ||
                             (c >= 1060 && c <= 1071);
        if (real) (void)Coord(g);
        else if (integer) (void)Int(g);
    }

    Entity MakeOther(const std::string& type, const std::vector<const Pair*>& groups,
                     const std::vector<std::pair<std::string, std::vector<const Pair*>>>& subs) {
        OtherGeom o;
        o.dxf_type = type;
        for (const Pair* g : groups) CheckRawNumber(*g), o.groups.emplace_back(g->code, g->value);
        for (const auto& [subType, subGroups] : subs) {
            o.groups.emplace_back(0, subType);
            for (const Pair* g : subGroups) CheckRawNumber(*g), o.groups.emplace_back(g->code, g->value);
        }
        ++report_.kept_unmodelled[type];
        Entity e;
        e.kind = EntityKind::Other;
        e.geom = std::move(o);
        return e;
    }

    Entity MakeEntity(const std::string& type, const std::vector<const Pair*>& groups,
                      const std::vector<std::pair<std::string, std::vector<const Pair*>>>& subs, int line) {
        Entity e;
        if (type == "LINE") {
            LineGeom g;
            for (const Pair* p : groups) Point(*p, 10, g.start) || Point(*p, 11, g.end);
            e.kind = EntityKind::Line, e.geom = g;
        } else if (type == "POINT") {
            PointGeom g;
            for (const Pair* p : groups) Point(*p, 10, g.pt);
            e.kind = EntityKind::Point, e.geom = g;
        } else if (type == "CIRCLE" || type == "ARC") {
            TAcadPoint c;
            double r = 0, a0 = 0, a1 = 360;
            for (const Pair* p : groups) {
                if (Point(*p, 10, c)) continue;
                if (p->code == 40) r = Real(*p);
                if (p->code == 50) a0 = Real(*p);
                if (p->code == 51) a1 = Real(*p);
            }
            if (type == "CIRCLE") e.kind = EntityKind::Circle, e.geom = CircleGeom{c, r};
            else e.kind = EntityKind::Arc, e.geom = ArcGeom{c, r, a0, a1};
        } else if (type == "ELLIPSE") {
            EllipseGeom g;
            for (const Pair* p : groups) {
                if (Point(*p, 10, g.center) || Point(*p, 11, g.major_axis)) continue;
                if (p->code == 40) g.ratio = Real(*p);
                if (p->code == 41) g.start_param = Real(*p);
                if (p->code == 42) g.end_param = Real(*p);
            }
            e.kind = EntityKind::Ellipse, e.geom = g;
        } else if (type == "LWPOLYLINE") {
            PolylineGeom g;
            for (const Pair* p : groups) {
                switch (p->code) {
                    case 10: g.vertices.push_back({{Coord(*p), 0, 0}, 0}); break;
                    case 20:
                        if (!g.vertices.empty()) g.vertices.back().pt.y = Coord(*p);
                        break;
                    case 42:
                        if (!g.vertices.empty()) g.vertices.back().bulge = Real(*p);
                        break;
                    case 40:
                        if (!g.vertices.empty()) g.vertices.back().start_width = Real(*p);
                        break;
                    case 41:
                        if (!g.vertices.empty()) g.vertices.back().end_width = Real(*p);
                        break;
                    case 43: g.constant_width = Real(*p); break;
                    case 38: g.elevation = Real(*p); break;
                    case 70: g.closed = Int(*p) & 1; break;
                }
            }
            e.kind = EntityKind::LwPolyline, e.geom = std::move(g);
        } else if (type == "POLYLINE") {
            int flags = 0;
            TAcadPoint origin;
            double startWidth = 0, endWidth = 0;  // for vertices that give none
            for (const Pair* p : groups) {
                if (p->code == 70) flags = Int(*p);
                Point(*p, 10, origin);
                if (p->code == 40) startWidth = Real(*p);
                if (p->code == 41) endWidth = Real(*p);
            }
            if (flags & (16 | 64)) {
                e = MakeOther(type, groups, subs);  // polygon and polyface meshes
            } else {
                PolylineGeom g;
                g.closed = flags & 1;
                bool is3d = flags & 8;
                if (!is3d) g.elevation = static_cast<double>(origin.z);
                for (const auto& [subType, sub] : subs) {
                    if (subType == "SEQEND") {
                        for (const Pair* p : sub)
                            if (p->code == 5) g.seqend_handle = Soft(*p);
                        continue;
                    }
                    if (subType != "VERTEX") continue;
                    PolyVertex v;
                    Handle vh = 0;
                    v.start_width = startWidth, v.end_width = endWidth;
                    int vflags = 0;
                    for (const Pair* p : sub) {
                        Point(*p, 10, v.pt);
                        if (p->code == 42) v.bulge = Real(*p);
                        if (p->code == 40) v.start_width = Real(*p);
                        if (p->code == 41) v.end_width = Real(*p);
                        if (p->code == 70) vflags = Int(*p);
                        if (p->code == 5) vh = Soft(*p);
                    }
                    if (vflags & 16) continue;  // spline frame point, not on the curve
                    if (!is3d) v.pt.z = 0;
                    if (is3d) v.start_width = v.end_width = 0;  // a 3D polyline has no width
                    g.vertices.push_back(v);
                    g.vertex_handles.push_back(vh);
                }
                if (std::all_of(g.vertex_handles.begin(), g.vertex_handles.end(), [](Handle h) { return h == 0; }))
                    g.vertex_handles.clear();
                e.kind = is3d ? EntityKind::Polyline3D : EntityKind::Polyline2D;
                e.geom = std::move(g);
            }
        } else if (type == "TEXT") {
            TextGeom g;
            for (const Pair* p : groups) {
                if (Point(*p, 10, g.insertion) || Point(*p, 11, g.alignment)) continue;
                switch (p->code) {
                    case 1: g.text = p->value; break;
                    case 40: g.height = Real(*p); break;
                    case 50: g.rotation_deg = Real(*p); break;
                    case 41: g.width_factor = Real(*p); break;
                    case 72: g.halign = Int(*p); break;
                    case 73: g.valign = Int(*p); break;
                    case 51: g.oblique_deg = Real(*p); break;
                    case 7: g.style = p->value; break;
                }
            }
            e.kind = EntityKind::Text, e.geom = std::move(g);
        } else if (type == "INSERT") {
            InsertGeom g;
            int cols = 1, rows = 1;
            for (const Pair* p : groups) {
                if (Point(*p, 10, g.insertion)) continue;
                switch (p->code) {
                    case 2: g.block = p->value; break;
                    case 41: g.scale.x = Coord(*p); break;
                    case 42: g.scale.y = Coord(*p); break;
                    case 43: g.scale.z = Coord(*p); break;
                    case 50: g.rotation_deg = Real(*p); break;
                    case 70: cols = Int(*p); break;
                    case 71: rows = Int(*p); break;
                }
            }
            if (cols > 1 || rows > 1) {
                e = MakeOther(type, groups, subs);  // an array of inserts is no single insert
            } else {
                for (const auto& sub : subs)
                    if (sub.first == "ATTRIB") ++report_.skipped["ATTRIB"];
                e.kind = EntityKind::Insert, e.geom = std::move(g);
            }
        } else if (type == "3DFACE") {
            FaceGeom g;
            for (const Pair* p : groups) {
                for (int k = 0; k < 4; ++k)
                    if (Point(*p, 10 + k, g.corners[k])) break;
                if (p->code == 70) g.invisible_edges = Int(*p) & 15;
            }
            e.kind = EntityKind::Face3D, e.geom = g;
        } else {
            e = MakeOther(type, groups, subs);
        }
        ReadCommon(e, groups, line);
        if (e.kind != EntityKind::Other && !subs.empty() && type == "POLYLINE")
            for (const auto& [subType, sub] : subs)
                for (const Pair* p : sub)
                    if (p->code == 5) NoteHandle(p->value);  // spline frame points too
        return e;
    }

    void SkipSection() {
        while (true) {
            // Released at every step, so a skipped section takes no more memory than a block or so
            // of groups, however long it is.
            p_.Release(i_);
            NeedMore();
            if (At(i_).code == 0 && At(i_).value == "ENDSEC") return;
            // The objects are not kept, but raw entities may still name their handles. New handles
            // have to stay clear of them.
            if (At(i_).code == 5 || At(i_).code == 105) NoteHandle(At(i_).value);
            ++i_;
        }
    }

    // ---- OBJECTS ------------------------------------------------------------------------------

    struct DictionaryRead {
        Handle owner = 0;
        std::vector<std::pair<std::string, Handle>> entries;
    };

    // The dictionaries and groups; of the other objects only their handles are noted.
    void ReadObjects() {
        std::map<Handle, DictionaryRead> dictionaries;
        std::vector<Handle> order;  // dictionaries in file order
        std::map<Handle, Group> groups;
        while (true) {
            p_.Release(i_);
            NeedMore();
            const Pair& head = At(i_);
            if (head.code == 0 && head.value == "ENDSEC") break;
            const std::string type(head.value);
            ++i_;
            if (type != "DICTIONARY" && type != "ACDBDICTIONARYWDFLT" && type != "GROUP") {
                // Passed over group by group, as the sections not read are: an object may be large.
                for (; Has(i_) && At(i_).code != 0; p_.Release(++i_))
                    if (At(i_).code == 5 || At(i_).code == 105) NoteHandle(At(i_).value);
                continue;
            }
            TakeGroupsInto(groups_);
            Handle h = 0;
            for (const Pair* g : groups_)
                if (g->code == 5 || g->code == 105)
                    if (const Handle v = Soft(*g); h == 0) h = v;
            if (h == 0) continue;
            if (type == "DICTIONARY" || type == "ACDBDICTIONARYWDFLT") {
                DictionaryRead dict;
                bool inBraces = false, owned = false;
                std::string name;
                for (const Pair* g : groups_) {
                    if (g->code == 102) inBraces = !g->value.empty() && g->value[0] == '{';
                    else if (g->code == 330 && !inBraces && !owned) dict.owner = Soft(*g), owned = true;
                    else if (g->code == 3) name = g->value;
                    else if ((g->code == 350 || g->code == 360) && !name.empty())
                        dict.entries.emplace_back(std::exchange(name, {}), Soft(*g));
                }
                if (dictionaries.emplace(h, std::move(dict)).second) order.push_back(h);
            } else if (type == "GROUP") {
                Group group;
                group.handle = h;
                for (const Pair* g : groups_) {
                    if (g->code == 300) group.description = g->value;
                    if (g->code == 70) group.unnamed = Trim(g->value) == "1";
                    if (g->code == 71) group.selectable = Trim(g->value) != "0";
                    if (g->code == 340)
                        if (const Handle m = Soft(*g)) group.members.push_back(m);
                }
                groups.emplace(h, std::move(group));
            }
        }
        if (order.empty()) {
            unlistedGroups_ = static_cast<int>(groups.size());
            return;
        }
        // The root is the dictionary that nothing owns (the first one, in files that own it).
        Handle root = order.front();
        for (Handle h : order)
            if (dictionaries[h].owner == 0) {
                root = h;
                break;
            }
        FileStructure& fs = d_.structure;
        fs.root_dictionary = root;
        const auto entry = [&](Handle dict, std::string_view name) -> Handle {
            const auto it = dictionaries.find(dict);
            if (it == dictionaries.end()) return 0;
            for (const auto& [key, h] : it->second.entries)
                if (SameName(key, name)) return h;
            return 0;
        };
        fs.group_dictionary = entry(root, "ACAD_GROUP");
        fs.layout_dictionary = entry(root, "ACAD_LAYOUT");
        fs.mline_dictionary = entry(root, "ACAD_MLINESTYLE");
        fs.plot_dictionary = entry(root, "ACAD_PLOTSTYLENAME");
        fs.standard_mline = entry(fs.mline_dictionary, "Standard");
        fs.normal_placeholder = entry(fs.plot_dictionary, "Normal");
        if (fs.model_layout == 0) fs.model_layout = entry(fs.layout_dictionary, "Model");
        // Groups by their names in the group dictionary, each name once.
        if (const auto it = dictionaries.find(fs.group_dictionary); it != dictionaries.end())
            for (const auto& entry : it->second.entries) {
                // Named members, not a structured binding: clang before 16 cannot capture those.
                const auto& name = entry.first;
                const auto group = groups.find(entry.second);
                if (group == groups.end() || std::any_of(d_.groups.begin(), d_.groups.end(),
                                                         [&](const Group& g) { return SameName(g.name, name); }))
                    continue;
                group->second.name = name;
                d_.groups.push_back(std::move(group->second));
                groups.erase(group);
            }
        unlistedGroups_ = static_cast<int>(groups.size());
    }

    // ---- completion ---------------------------------------------------------------------------

    Layer* FindLayer(std::string_view name) {
        for (Layer& l : d_.layers)
            if (SameName(l.name, name)) return &l;
        return nullptr;
    }

    void Finish() {
        // Layer "0" first, and every layer an entity names exists.
        auto zero = std::find_if(d_.layers.begin(), d_.layers.end(), [](const Layer& l) { return l.name == "0"; });
        if (zero == d_.layers.end()) d_.layers.insert(d_.layers.begin(), Layer{"0"});
        else std::rotate(d_.layers.begin(), zero, zero + 1);
        std::set<std::string> created;
        // Each spelling is looked up once: a drawing has few layers and many entities.
        std::unordered_map<std::string, std::string> spelling;
        auto need = [&](Entity& e) {
            auto known = spelling.find(e.layer);
            if (known == spelling.end()) {
                std::string name = e.layer;
                if (Layer* l = FindLayer(e.layer)) {
                    name = l->name;  // one spelling for one layer
                } else {
                    d_.layers.push_back(Layer{e.layer});
                    created.insert(e.layer);
                }
                known = spelling.emplace(e.layer, std::move(name)).first;
            }
            if (e.layer != known->second) e.layer = known->second;
        };
        for (Entity& e : d_.model_space) need(e);
        for (Block& b : d_.blocks)
            for (Entity& e : b.entities) need(e);
        for (const std::string& name : created)
            report_.warnings.push_back("画層 \"" + name + "\" はファイルに定義されていなかったため、作成しました");

        // The three linetypes every drawing has, first and in this order.
        std::vector<Linetype> lts;
        for (const char* name : {"BYBLOCK", "BYLAYER", "CONTINUOUS"}) {
            auto it = std::find_if(d_.linetypes.begin(), d_.linetypes.end(),
                                   [&](const Linetype& l) { return l.name == name; });
            if (it != d_.linetypes.end()) {
                lts.push_back(std::move(*it));
                d_.linetypes.erase(it);
            } else {
                lts.push_back(Named<Linetype>(name));
            }
        }
        lts.back().description = lts.back().description.empty() ? "Solid line" : lts.back().description;
        for (Linetype& l : d_.linetypes) lts.push_back(std::move(l));
        d_.linetypes = std::move(lts);

        // New handles for objects that had none or a repeated one, above every handle in the file.
        d_.next_handle = std::max<Handle>({handSeed_, maxHandle_ + 1, 1});
        auto fix = [&](Handle& h) {
            if (h == 0) h = d_.NewHandle();
        };
        for (Layer& l : d_.layers) fix(l.handle);
        for (Linetype& l : d_.linetypes) fix(l.handle);
        for (TextStyle& s : d_.text_styles) fix(s.handle);
        for (Block& b : d_.blocks) {
            fix(b.handle);
            for (Entity& e : b.entities) fix(e.handle);
        }
        for (Entity& e : d_.model_space) fix(e.handle);

        if (duplicateHandles_)
            report_.warnings.push_back("使用済みのハンドルを重ねて持つオブジェクト " +
                                       std::to_string(duplicateHandles_) + " 個に、新しいハンドルを付けました");
        if (paperSkipped_)
            report_.warnings.push_back("ペーパー空間の図形 " + std::to_string(paperSkipped_) +
                                       " 個は読み込みませんでした");
        if (layoutInserts_)
            report_.warnings.push_back("モデル空間やペーパー空間をブロックとして挿入する INSERT 図形 " +
                                       std::to_string(layoutInserts_) + " 個は読み込みませんでした");
        if (report_.skipped.count("ATTRIB"))
            report_.warnings.push_back("ブロック属性 (ATTRIB) " + std::to_string(report_.skipped["ATTRIB"]) +
                                       " 個は読み込みませんでした。ブロックの挿入は属性なしで読み込みました");
        if (trueColours_ || transparencies_)
            report_.warnings.push_back("トゥルーカラー (グループ 420) " + std::to_string(trueColours_) +
                                       " 個と透過度 (グループ 440) " + std::to_string(transparencies_) +
                                       " 個は保持されません: 保存するファイル (AC1015) には入れる場所がないためです。"
                                       "色番号は保持します");
        if (strayXdata_)
            report_.warnings.push_back("アプリケーション名 (1001) より前にある拡張データのグループ " +
                                       std::to_string(strayXdata_) + " 個は読み込みませんでした");
        // A group holds model-space entities that were read; its other members are said.
        std::unordered_set<Handle> model;
        for (const Entity& e : d_.model_space) model.insert(e.handle);
        int outside = 0;
        for (Group& g : d_.groups) {
            const auto gone =
                std::remove_if(g.members.begin(), g.members.end(), [&](Handle h) { return !model.count(h); });
            outside += static_cast<int>(g.members.end() - gone);
            g.members.erase(gone, g.members.end());
        }
        if (outside)
            report_.warnings.push_back("グループ (GROUP オブジェクト) の図形 " + std::to_string(outside) +
                                       " 個はモデル空間に読み込んだ図形ではないため、グループから外しました");
        if (unlistedGroups_)
            report_.warnings.push_back("グループ辞書にないグループ (GROUP オブジェクト) " +
                                       std::to_string(unlistedGroups_) +
                                       " 個は読み込みませんでした。図形そのものは読み込みました");
    }

    const std::string& file_;
    std::function<std::unique_ptr<LineSource>()> openLines_;
    PairStream& p_;
    EntityChunks model_;
    std::vector<const Pair*> groups_;
    std::optional<CodePageConverter> conv_;
    int replaced_ = 0;
    std::size_t replacedWarningAt_ = 0;
    std::size_t i_ = 0;
    std::string section_;
    int sectionLine_ = 0;
    Drawing d_;
    DxfLoadReport report_;
    HandleSet seen_;
    std::unordered_map<std::string, Handle> blockRecords_;
    std::unordered_set<std::string> blockNames_;  // upper-cased, of the blocks kept so far
    Handle maxHandle_ = 0, handSeed_ = 0;
    int duplicateHandles_ = 0, paperSkipped_ = 0, layoutInserts_ = 0;
    int trueColours_ = 0, transparencies_ = 0, strayXdata_ = 0, unlistedGroups_ = 0;
};

}  // namespace

// The reason may quote the file's own bytes: they are shown escaped.
DxfFileError::DxfFileError(std::string file, int line, const std::string& reason)
    : std::runtime_error(file + (line > 0 ? ", " + std::to_string(line) + " 行目" : std::string()) + ": " +
                         PrintableText(reason)),
      file_(std::move(file)),
      line_(line),
      reason_(PrintableText(reason)) {}

namespace {

DxfLoadReport Load(const std::string& name, const std::function<std::unique_ptr<LineSource>()>& openLines,
                   Drawing& drawing) {
    std::unique_ptr<LineSource> lines = openLines();
    PairStream pairs(*lines, name);
    if (!pairs.Find(0)) throw DxfFileError(name, 0, "ファイルが空です");
    Drawing fresh;
    DxfLoadReport report = Loader(name, openLines, pairs).Run(fresh);
    drawing = std::move(fresh);
    return report;
}

}  // namespace

DxfLoadReport ParseDxf(std::string_view content, const std::string& name, Drawing& drawing) {
    return Load(
        name, [content] { return std::make_unique<TextLines>(content); }, drawing);
}

DxfLoadReport LoadDxf(const std::filesystem::path& file, Drawing& drawing) {
    const std::string name = file.string();
    return Load(
        name, [&] { return std::make_unique<FileLines>(file, name); }, drawing);
}

}  // namespace velsorn::cad
