#include "records/rowsums.h"

#include <algorithm>

namespace records {

namespace {

std::size_t lowestBit(std::size_t i)
{
    return i & (~i + 1);
}

} // namespace

void RowSums::assign(const std::vector<int> &values, int from)
{
    const std::size_t size = values.size();
    // A node covers the rows up to its own number, so the nodes up to `from` hold.
    const std::size_t kept = std::min({std::size_t(std::max(from, 0)), size, m_tree.size() - 1});
    m_tree.resize(size + 1);
    for (std::size_t i = kept + 1; i <= size; ++i)
        m_tree[i] = values[i - 1];
    // The nodes that hold and belong in a node laid out again are those a sum
    // up to `kept` visits.
    for (std::size_t i = kept; i > 0; i -= lowestBit(i)) {
        const std::size_t parent = i + lowestBit(i);
        if (parent <= size)
            m_tree[parent] += m_tree[i];
    }
    for (std::size_t i = kept + 1; i <= size; ++i) {
        const std::size_t parent = i + lowestBit(i);
        if (parent <= size)
            m_tree[parent] += m_tree[i];
    }
}

void RowSums::add(int row, int delta)
{
    const auto size = m_tree.size();
    for (auto i = std::size_t(row) + 1; i < size; i += lowestBit(i))
        m_tree[i] += delta;
}

int RowSums::sumBefore(int row) const
{
    int sum = 0;
    for (auto i = std::size_t(row); i > 0; i -= lowestBit(i))
        sum += m_tree[i];
    return sum;
}

int RowSums::rowAt(int offset) const
{
    const std::size_t size = m_tree.size() - 1;
    std::size_t step = 1;
    while (step * 2 <= size)
        step *= 2;
    std::size_t row = 0;
    for (; step > 0; step /= 2) {
        if (row + step <= size && m_tree[row + step] <= offset) {
            row += step;
            offset -= m_tree[row];
        }
    }
    return int(row);
}

} // namespace records
