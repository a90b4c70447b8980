#include "platform/report/PageStore.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace fund::report {

namespace {

// Stored pages are written, packed, to one temporary file and read back when asked for,
// so a report of ten thousand pages costs the process a few bytes a page; the pages
// looked at last stay decoded.
constexpr std::size_t cachedPages = 16;
// Pages are written one after another: buffered, they cost the report no write call each.
constexpr std::size_t spillBuffer = 1 << 18;

// Writes straight into a buffer sized once for the whole page: a report packs every page.
class Packer {
public:
    void byte(std::uint8_t v) {
        room(1);
        m_bytes[m_end++] = static_cast<char>(v);
    }
    void number(std::uint64_t v) {
        room(10);
        while (v >= 0x80) {
            m_bytes[m_end++] = static_cast<char>(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        m_bytes[m_end++] = static_cast<char>(static_cast<std::uint8_t>(v));
    }
    template <class T> void raw(T v) {
        room(sizeof(T));
        std::memcpy(m_bytes.data() + m_end, &v, sizeof(T));
        m_end += sizeof(T);
    }
    void text(const std::string& s) {
        number(s.size());
        room(s.size());
        std::memcpy(m_bytes.data() + m_end, s.data(), s.size());
        m_end += s.size();
    }
    void reserve(std::size_t bytes) { room(bytes); }
    std::string take() {
        m_bytes.resize(m_end);
        return std::move(m_bytes);
    }

private:
    void room(std::size_t bytes) {
        if (m_end + bytes > m_bytes.size()) {
            m_bytes.resize(std::max(m_bytes.size() * 2, m_end + bytes));
        }
    }

    std::string m_bytes;
    std::size_t m_end = 0;
};

// Reads what Packer wrote. A read that runs short clears ok() for good instead of throwing, so a
// caller can decode several fields and check once. It only views the bytes, which must outlive it.
class Unpacker {
public:
    explicit Unpacker(std::string_view bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    std::uint8_t byte() {
        if (m_pos >= m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        return static_cast<std::uint8_t>(m_bytes[m_pos++]);
    }
    std::uint64_t number() {
        std::uint64_t v = 0;
        // At most ten groups are taken, so a damaged run of continuation bytes still ends. AC 02
        // gives 0x2C + (2 << 7) = 300.
        for (int shift = 0; shift < 64 && m_ok; shift += 7) {
            const std::uint8_t b = byte();
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                break;
            }
        }
        return v;
    }
    template <class T> T raw() {
        T v{};
        if (m_pos + sizeof(T) > m_bytes.size()) {
            m_ok = false;
            return v;
        }
        std::memcpy(&v, m_bytes.data() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return v;
    }
    std::string text() {
        const std::uint64_t size = number();
        // Compared with what is left, because adding a huge size to m_pos could overflow; m_pos
        // never passes the end, so the subtraction cannot wrap.
        if (!m_ok || size > m_bytes.size() - m_pos) {
            m_ok = false;
            return {};
        }
        std::string s(m_bytes.substr(m_pos, size));
        m_pos += size;
        return s;
    }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// The first byte of a packed item: its kind, whether centred, and which of its font and
// measures are those of the item before, so not written again.
constexpr std::uint8_t kindBits = 0x03;
constexpr std::uint8_t sameFontBit = 0x04;
constexpr std::uint8_t sameXBit = 0x08;
constexpr std::uint8_t sameYBit = 0x10;
constexpr std::uint8_t sameWidthBit = 0x20;
constexpr std::uint8_t sameHeightBit = 0x40;
constexpr std::uint8_t centredBit = 0x80;

// The same bits: a page comes back exactly as it was stored.
bool sameFloat(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

std::string pack(const Page& page) {
    Packer p;
    std::size_t bound = 64;
    for (const Font& font : page.fonts) {
        bound += 32 + font.face.size();
    }
    for (const PageItem& item : page.items) {
        bound += 40 + item.text.size();
    }
    p.reserve(bound);
    p.byte(static_cast<std::uint8_t>(page.orientation));
    p.raw(page.sheetWidth);
    p.raw(page.sheetHeight);
    p.number(page.fonts.size());
    for (const Font& font : page.fonts) {
        p.text(font.face);
        p.raw(font.size);
        p.byte(font.bold ? 1 : 0);
    }
    p.number(page.items.size());
    // An item names only what differs from the item before: the items of a row share
    // their top, height and font, and this halves what a list's pages write to the disk.
    PageItem before;
    for (const PageItem& item : page.items) {
        std::uint8_t head = static_cast<std::uint8_t>(static_cast<unsigned>(item.kind) & kindBits);
        head |= item.centred ? centredBit : 0;
        head |= item.font == before.font ? sameFontBit : 0;
        head |= sameFloat(item.x, before.x) ? sameXBit : 0;
        head |= sameFloat(item.y, before.y) ? sameYBit : 0;
        head |= sameFloat(item.width, before.width) ? sameWidthBit : 0;
        head |= sameFloat(item.height, before.height) ? sameHeightBit : 0;
        p.byte(head);
        if ((head & sameFontBit) == 0) {
            p.number(item.font);
        }
        const auto measure = [&p, head](std::uint8_t bit, float value) {
            if ((head & bit) == 0) {
                p.raw(value);
            }
        };
        measure(sameXBit, item.x);
        measure(sameYBit, item.y);
        measure(sameWidthBit, item.width);
        measure(sameHeightBit, item.height);
        p.text(item.text);
        before.font = item.font;
        before.x = item.x;
        before.y = item.y;
        before.width = item.width;
        before.height = item.height;
    }
    return p.take();
}

std::shared_ptr<const Page> unpack(std::string_view bytes) {
    Unpacker u(bytes);
    Page page;
    page.orientation = static_cast<Orientation>(u.byte());
    page.sheetWidth = u.raw<double>();
    page.sheetHeight = u.raw<double>();
    const std::uint64_t fonts = u.number();
    for (std::uint64_t i = 0; i < fonts && u.ok(); ++i) {
        Font font;
        font.face = u.text();
        font.size = u.raw<double>();
        font.bold = u.byte() != 0;
        page.fonts.push_back(std::move(font));
    }
    const std::uint64_t items = u.number();
    page.items.reserve(u.ok() ? static_cast<std::size_t>(std::min<std::uint64_t>(items, bytes.size())) : 0);
    PageItem before;
    for (std::uint64_t i = 0; i < items && u.ok(); ++i) {
        PageItem item;
        const std::uint8_t head = u.byte();
        item.kind = static_cast<ItemKind>(head & kindBits);
        item.centred = (head & centredBit) != 0;
        item.font = (head & sameFontBit) != 0 ? before.font : static_cast<std::uint16_t>(u.number());
        item.x = (head & sameXBit) != 0 ? before.x : u.raw<float>();
        item.y = (head & sameYBit) != 0 ? before.y : u.raw<float>();
        item.width = (head & sameWidthBit) != 0 ? before.width : u.raw<float>();
        item.height = (head & sameHeightBit) != 0 ? before.height : u.raw<float>();
        item.text = u.text();
        before.font = item.font;
        before.x = item.x;
        before.y = item.y;
        before.width = item.width;
        before.height = item.height;
        page.items.push_back(std::move(item));
    }
    if (!u.ok()) {
        return nullptr;
    }
    return std::make_shared<const Page>(std::move(page));
}

struct Stored {
    long offset = -1;  // in the spill file; -1: held in `bytes`
    std::string bytes; // when the spill file could not be written
    std::size_t size = 0;
};

struct Store {
    std::mutex mutex;
    std::map<std::string, Stored, std::less<>> pages;
    std::list<std::pair<std::string, std::shared_ptr<const Page>>> cache; // most recent first
    std::FILE* spill = nullptr;
    // The spill file's buffer: given no buffer of its own, the C library ignores the size
    // asked for and writes the pages out 4 KB at a time, one write call each.
    std::vector<char> spillBuffering;
    long spillEnd = 0;
    bool atEnd = false; // the file's place is spillEnd: a write needs no seek (and no flush)
    // Does not go back when the file starts again, so the name of a discarded page cannot come to
    // mean another page.
    unsigned long long serial = 0;

    ~Store() {
        if (spill != nullptr) {
            std::fclose(spill);
        }
    }

    // Appends to the spill file; false when there is none or it cannot be written.
    bool write(const std::string& bytes, long& offset) {
        if (spill == nullptr) {
            spill = std::tmpfile(); // removed by the system when closed, even after a crash
            spillEnd = 0;
            spillBuffering.resize(spillBuffer);
            atEnd = spill != nullptr &&
                    std::setvbuf(spill, spillBuffering.data(), _IOFBF, spillBuffering.size()) == 0;
        }
        if (spill == nullptr || (!atEnd && std::fseek(spill, spillEnd, SEEK_SET) != 0)) {
            return false;
        }
        atEnd = true;
        if (std::fwrite(bytes.data(), 1, bytes.size(), spill) != bytes.size()) {
            atEnd = false;
            return false;
        }
        offset = spillEnd;
        spillEnd += static_cast<long>(bytes.size());
        return true;
    }

    std::shared_ptr<const Page> read(const Stored& stored) {
        if (stored.offset < 0) {
            return unpack(stored.bytes);
        }
        std::string bytes(stored.size, '\0');
        atEnd = false; // the seek also writes out what is buffered
        if (spill == nullptr || std::fseek(spill, stored.offset, SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, bytes.size(), spill) != bytes.size()) {
            return nullptr;
        }
        return unpack(bytes);
    }

    // The name must not be cached yet: forget removes just the first entry it finds, so a second
    // one would stay behind.
    void remember(std::string_view name, std::shared_ptr<const Page> page) {
        cache.emplace_front(std::string(name), std::move(page));
        if (cache.size() > cachedPages) {
            cache.pop_back();
        }
    }

    void forget(std::string_view name) {
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->first == name) {
                cache.erase(it);
                return;
            }
        }
    }

    // With no page left the file starts again from its beginning.
    void reclaim() {
        // An empty map means no offset into the file is in use. Until then the space of single
        // discarded pages is not reused.
        if (pages.empty() && spill != nullptr) {
            std::fclose(spill);
            spill = nullptr;
            spillEnd = 0;
            atEnd = false;
        }
    }
};

Store& store() {
    static Store instance;
    return instance;
}

} // namespace

// Packing happens before the lock is taken, so other threads wait for the write alone. A failed
// write is not reported to the caller: the page stays in memory instead.
std::string storePage(const Page& page) {
    std::string bytes = pack(page);
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    std::string name = "page-" + std::to_string(++s.serial);
    Stored stored;
    stored.size = bytes.size();
    if (!s.write(bytes, stored.offset)) {
        stored.offset = -1;
        stored.bytes = std::move(bytes);
    }
    s.pages.emplace(name, std::move(stored));
    return name;
}

// The caller shares ownership, so the page stays valid after it leaves the cache or is discarded.
// Null also covers a stored page that cannot be read back; that result is not cached, so a later
// call tries the file again.
std::shared_ptr<const Page> findPage(std::string_view name) {
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    const auto found = s.pages.find(name);
    if (found == s.pages.end()) {
        return nullptr;
    }
    for (auto it = s.cache.begin(); it != s.cache.end(); ++it) {
        if (it->first == name) {
            s.cache.splice(s.cache.begin(), s.cache, it);
            return it->second;
        }
    }
    std::shared_ptr<const Page> page = s.read(found->second);
    if (page) {
        s.remember(name, page);
    }
    return page;
}

void discardPage(std::string_view name) {
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    const auto found = s.pages.find(name);
    if (found != s.pages.end()) {
        s.pages.erase(found);
        s.forget(name);
        // Comes after the erase, since it acts on whether the map has become empty.
        s.reclaim();
    }
}

std::size_t storedPageCount() {
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    return s.pages.size();
}

} // namespace fund::report
