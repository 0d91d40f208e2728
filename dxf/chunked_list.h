// A list that grows in fixed chunks while a file is read, so no record is ever moved until the list is
// handed over once, at its exact length, into a vector.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace velsorn::dxf {

// Large lists live in memory that the kernel may back with 2 MB pages: a drawing of a few hundred
// thousand entities otherwise spends most of its reading time in page faults on fresh memory.
inline constexpr std::size_t kHugePage = std::size_t(2) << 20;

inline void AdviseHugePages(void* data, std::size_t bytes) {
    if (bytes < 2 * kHugePage) return;
    auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Reserves room for `count` records in `list`, advising huge pages before any of it is touched.
template <class T>
void ReserveLarge(std::vector<T>& list, std::size_t count) {
    if (list.capacity() >= count) return;
    const bool fresh = list.empty();
    list.reserve(count);
    if (fresh) AdviseHugePages(list.data(), list.capacity() * sizeof(T));
}

// Records in chunks of one huge page each, constructed in place and never moved while the list grows.
template <class T, std::size_t kChunk = kHugePage / sizeof(T)>
class ChunkedList {
public:
    ChunkedList() = default;
    ChunkedList(const ChunkedList&) = delete;
    ChunkedList& operator=(const ChunkedList&) = delete;
    ~ChunkedList() { clear(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return chunks_[i / kChunk][i % kChunk]; }
    T& back() { return (*this)[size_ - 1]; }

    // A default record at the end; references to earlier records stay valid.
    T& emplace_back() {
        if (size_ == chunks_.size() * kChunk) {
            // Fill the vector first so that a failed allocation leaks nothing.
            chunks_.push_back(nullptr);
            void* chunk = std::aligned_alloc(kHugePage, kHugePage);
            if (!chunk) {
                chunks_.pop_back();
                throw std::bad_alloc();
            }
            ::madvise(chunk, kHugePage, MADV_HUGEPAGE);
            chunks_.back() = static_cast<T*>(chunk);
        }
        T* slot = &chunks_[size_ / kChunk][size_ % kChunk];
        ::new (static_cast<void*>(slot)) T();
        ++size_;
        return *slot;
    }
    template <class U>
    void push_back(U&& value) {
        emplace_back() = std::forward<U>(value);
    }
    void pop_back() { (*this)[--size_].~T(); }

    // Appends every record to `out` (reserved once) and leaves this list empty.
    void moveInto(std::vector<T>& out) {
        ReserveLarge(out, out.size() + size_);
        for (std::size_t c = 0; c < chunks_.size(); ++c) {
            const std::size_t n = std::min(kChunk, size_ - c * kChunk);
            for (std::size_t i = 0; i < n; ++i) {
                out.push_back(std::move(chunks_[c][i]));
                chunks_[c][i].~T();
            }
            std::free(chunks_[c]);
        }
        chunks_.clear();
        size_ = 0;
    }

    void clear() {
        for (std::size_t i = 0; i < size_; ++i) (*this)[i].~T();
        for (T* chunk : chunks_) std::free(chunk);
        chunks_.clear();
        size_ = 0;
    }

private:
    std::vector<T*> chunks_;
    std::size_t size_ = 0;
};

}  // namespace velsorn::dxf
