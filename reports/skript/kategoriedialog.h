#pragma once

// The category dialog of the address functions: "Kategorie:" over an editable combo box filled
// with one field of a query; the caller sets the caption. An empty query gives an empty list, in
// which the user may still type a category.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;

namespace db {
class Dataset;
}

namespace reports::skript {

class TfrmKategorie : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKategorie(QWidget *parent = nullptr);

    // Fills the list with the field's text of every record in the query's order; the query is
    // opened for that and closed again. False with the data set's message when it cannot be read.
    bool Laden(db::Dataset &abfrage, const QString &feldName, QString *fehler = nullptr);
    void SetEintraege(const QStringList &eintraege);
    QStringList Eintraege() const;
    // Shows the category when the list holds it, otherwise the first entry (none: empty).
    void SetKategorie(const QString &kategorie);
    QString Kategorie() const { return FKategorie; }
    QString FeldName() const { return FFeldName; }

    QLabel *lblKategorie;
    QComboBox *cbxKategorie;

    void accept() override;

private:
    QString FFeldName;
    QString FKategorie;
};

// Opens the dialog over the query; OK gives the combo box's text, Cancel the default. A query that
// cannot be read throws the interpreter's conversion error with the data set's message.
QString KategorieWaehlen(db::Dataset &abfrage, const QString &feldName, const QString &caption,
                         const QString &vorgabe, const QString &abbruchWert, QWidget *parent);

} // namespace reports::skript
