#pragma once

// Writing a grade into a grade row. A row the projection filled ("E") turns into a real one as soon
// as another grade is written into it, whoever writes it: resetting the projection must keep that
// grade. Every statement that writes NotenKrz takes its assignment from here.

#include <QString>
#include <QVariant>
#include <QVariantList>

// The SET assignments for NotenKrz, three positional parameters, all the new grade (NoteSetzenWerte).
// The mark's assignments come first: MariaDB evaluates assignments left to right.
QString NoteSetzenSql();
QVariantList NoteSetzenWerte(const QVariant &note);
