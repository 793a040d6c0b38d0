#pragma once

// What the examination pages of the card ("FHR", "ZP 10") share: the current student's row, the
// grade-change rule for him and the guard that keeps one engine run at a time.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <initializer_list>

class DataGrid;

class DataGrid;
class QStyleOptionViewItem;

namespace mainwindow {

struct TKarteiUmgebung;

// A field of the current student list row (null when there is no row or no such field).
QVariant PruefungsSchuelerFeld(const char *name);

// The user may change the current student's grades (administrator, right 23, or right 22 as class
// teacher in the current term) and grade entry is locked neither for the school nor the student.
bool PruefungsNotenAenderbar(const TKarteiUmgebung &umgebung);

// The vocational and ZP10 exam grids: a "5" or "6" in a grade column is drawn red, the subject
// column takes the subject's colour, Enter moves one row down.
void PruefungsGitterEinrichten(DataGrid *grid);
// The look of one cell of such a grid (the grid's cell hook).
void PruefungsZellStil(const DataGrid *grid, int row, int column, QStyleOptionViewItem &option);

// One engine run of an examination page at a time; a second start while one runs is refused.
// The exam grades the pages offer: no grade, then the whole grades of the server's catalogue (kind
// "N", without tendency) in the catalogue's order. The catalogue's own filter is left alone, so
// that the grade grid of the next page keeps its grades.
QList<QPair<QString, QString>> PruefungsNotenListe();
// Gives the grade columns of an exam grid that list.
void PruefungsNotenSetzen(DataGrid *grid, std::initializer_list<const char *> felder);

class TPruefungsLauf
{
public:
    explicit TPruefungsLauf(bool &laeuft) : m_laeuft(laeuft), m_frei(!laeuft)
    {
        if (m_frei)
            m_laeuft = true;
    }
    ~TPruefungsLauf()
    {
        if (m_frei)
            m_laeuft = false;
    }
    TPruefungsLauf(const TPruefungsLauf &) = delete;
    TPruefungsLauf &operator=(const TPruefungsLauf &) = delete;
    bool frei() const { return m_frei; }

private:
    bool &m_laeuft;
    bool m_frei;
};

} // namespace mainwindow
