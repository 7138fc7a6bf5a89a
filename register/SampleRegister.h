#pragma once

// Fills an empty register with plausible workshop data: masters on each pay scheme,
// manufacturer categories and firms, device types with prices, clients on both lists, and
// orders in every state over several years with their parts, repairs, issues and a few in
// the recycle bin. Used by "--demo" and, with a large order count, by the benchmarks.

namespace korvel {

class Database;

class SampleRegister
{
public:
    // Deterministic for a given seed; orders end on today's date.
    static void fill(Database& db, int orders, unsigned seed = 2840062);
};

} // namespace korvel
