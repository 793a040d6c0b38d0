#pragma once

// Writing a grade into a grade row. A row the projection filled ("E") turns into a real one as soon
// as anyone writes its grade, the same grade included: resetting the projection must keep it. Every
// statement that writes NotenKrz takes its assignment from here.

#include <QString>

// The SET assignments for NotenKrz with one positional parameter, the new grade. The mark's
// assignments come first: MariaDB evaluates assignments left to right.
QString NoteSetzenSql();
