// One stored field value as the engine holds it in memory, between the store and the cursor.
#pragma once

#include <string>

namespace zelt::store {

// Dates and numbers are in `number` (dates as day serials), texts in `text`.
struct Value {
    bool null = true;
    double number = 0;
    std::string text;
    // False for a value read from a file that holds it in a form the program does not write (a
    // blob, a text in a number column, a date column's text that is no date): storing the value
    // back would change the file although it reads the same.
    bool canonical = true;
};

}  // namespace zelt::store
