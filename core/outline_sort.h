// Points ascending by their distance from a base, in the exact order that the outline's exchange
// sort leaves them (which is not a stable order for equal distances), in n log n time where the
// exchange sort takes n squared.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/point.h"

namespace velsorn::outline_detail {

// Whether two finite coordinates have the same bits (equal and of the same sign).
inline bool SameBits(long double a, long double b) { return a == b && std::signbit(a) == std::signbit(b); }
inline bool SameBits(const TAcadPoint& a, const TAcadPoint& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// The exchange sort: each position in turn takes every later item whose key is smaller than the
// one it holds.
template <class T>
void ExchangeSortByKey(std::vector<T>& items, std::vector<long double>& keys) {
    for (std::size_t a = 0; a + 1 < items.size(); ++a) {
        long double d = keys[a];
        for (std::size_t b = a + 1; b < items.size(); ++b) {
            if (d > keys[b]) {
                std::swap(items[a], items[b]);
                std::swap(keys[a], keys[b]);
                d = keys[a];
            }
        }
    }
}

// ExchangeSortByKey's result, faster. Where equal keys hold items that are not identical their
// order matters, and only then is the exchange sort run, on the items whose keys are at most the
// largest such key: a pass of the exchange sort moves those items among themselves exactly as a
// pass over them alone would (every larger item is larger than all of them), so their order is
// that of the exchange sort of them alone, and the larger items follow in key order.
class ExchangeOrder {
public:
    template <class T, class Identical>
    void Sort(std::vector<T>& items, std::vector<long double>& keys, Identical&& identical) {
        const std::size_t n = items.size();
        constexpr std::size_t kSmall = 24;
        bool ordered = true;
        for (std::size_t k = 0; k < n; ++k) {
            if (std::isnan(keys[k])) return ExchangeSortByKey(items, keys);
            if (k > 0 && keys[k] < keys[k - 1]) ordered = false;
        }
        // Already ascending: the exchange sort swaps nothing.
        if (ordered) return;
        if (n <= kSmall) return ExchangeSortByKey(items, keys);
        order_.resize(n);
        for (std::size_t k = 0; k < n; ++k) order_[k] = static_cast<std::uint32_t>(k);
        std::sort(order_.begin(), order_.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b] || (keys[a] == keys[b] && a < b); });
        bool tied = false;
        long double most = 0;
        for (std::size_t k = 1; k < n; ++k) {
            const std::uint32_t a = order_[k - 1], b = order_[k];
            if (keys[a] == keys[b] && !identical(items[a], items[b])) {
                tied = true;
                most = keys[b];
            }
        }
        std::vector<T> sorted;
        sorted.reserve(n);
        std::vector<long double> sortedKeys;
        sortedKeys.reserve(n);
        std::size_t from = 0;
        if (tied) {
            for (std::size_t k = 0; k < n; ++k)
                if (keys[k] <= most) {
                    sorted.push_back(items[k]);
                    sortedKeys.push_back(keys[k]);
                }
            ExchangeSortByKey(sorted, sortedKeys);
            from = sorted.size();
        }
        for (std::size_t k = from; k < n; ++k) {
            sorted.push_back(items[order_[k]]);
            sortedKeys.push_back(keys[order_[k]]);
        }
        items.swap(sorted);
        keys.swap(sortedKeys);
    }

private:
    std::vector<std::uint32_t> order_;
};

}  // namespace velsorn::outline_detail
