#pragma once

// Two read-only overview grids: the properties of every visible subject with its branch rows
// ("Übersicht Fächereigenschaften") and the lines of the Abitur check ("Abiturberechnung").
// The rows are built by plain functions; the windows show and export them.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TJvStringGrid;

namespace db {
class Connection;
}

// Two header rows, then per subject one row and one per branch row; false with the message
// on a database error.
bool FaecherEigenschaftenZeilen(db::Connection &c, const std::function<QString(int)> &fachgruppeText,
                                QList<QStringList> &zeilen, QString *fehler = nullptr);
// Fills the grid with rows; the first rows are fixed.
void GitterFuellen(TJvStringGrid *grid, const QList<QStringList> &zeilen, int festeZeilen);

class TFrm_FaecherListe : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_FaecherListe(QWidget *parent = nullptr);
    bool Fuellen(db::Connection &c, const std::function<QString(int)> &fachgruppeText);
    TJvStringGrid *Gitter() const { return grd; }
    // The export (the program's spreadsheet preview unless set).
    std::function<void(TJvStringGrid *)> Exportieren;

private:
    TJvStringGrid *grd;
};

class TFrm_AbiErgebnisKontrolle : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_AbiErgebnisKontrolle(QWidget *parent = nullptr);
    // One row per line, the first line's count of ";"-pieces as columns; the first row is the header.
    void ErgebnisZeigen(const QStringList &zeilen);
    TJvStringGrid *Gitter() const { return grd; }
    std::function<void(TJvStringGrid *)> Exportieren;

private:
    TJvStringGrid *grd;
};
