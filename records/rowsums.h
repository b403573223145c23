#pragma once

#include <vector>

namespace records {

// Running totals of a number per row (a Fenwick tree): changing one row's
// number and asking for the total before a row both take a logarithmic number
// of steps, so a view can find where a row starts among many without adding
// up every row before it.
class RowSums final
{
public:
    // Rows 0..values.size()-1 with these numbers, where the rows before `from`
    // keep theirs (rows came or went at `from`): time linear in the rows from
    // `from` on.
    void assign(const std::vector<int> &values, int from = 0);
    void add(int row, int delta);
    // The sum of the numbers of the rows before `row`; sumBefore(rows) is the whole.
    int sumBefore(int row) const;
    // The row whose share of the whole holds `offset` (0 <= offset < the whole):
    // sumBefore(row) <= offset < sumBefore(row + 1).
    int rowAt(int offset) const;
    int rows() const { return int(m_tree.size()) - 1; }

private:
    std::vector<int> m_tree{0}; // 1-based; m_tree[0] is unused
};

} // namespace records
