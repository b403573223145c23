#include "records/rowsums.h"

namespace records {

void RowSums::assign(const std::vector<int> &values)
{
    m_tree.assign(values.size() + 1, 0);
    const std::size_t size = values.size();
    for (std::size_t i = 1; i <= size; ++i) {
        m_tree[i] += values[i - 1];
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= size)
            m_tree[parent] += m_tree[i];
    }
}

void RowSums::add(int row, int delta)
{
    const auto size = m_tree.size();
    for (auto i = std::size_t(row) + 1; i < size; i += i & (~i + 1))
        m_tree[i] += delta;
}

int RowSums::sumBefore(int row) const
{
    int sum = 0;
    for (auto i = std::size_t(row); i > 0; i -= i & (~i + 1))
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
