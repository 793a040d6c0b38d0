#pragma once

// What the exchange forms of the main window get from it: the school connection, the main
// student list, the sections, the own school's number, the user's rights and the progress bar;
// and the two ways a form sits in its mode (docked, or run as a modal dialog and freed).

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <memory>

#include "exchange/tessilexport.h"
#include "mainwindow/modeswitcher.h"
#include "ui/modalhook.h"

class QProgressBar;
struct TImportDialogUmgebung;

namespace db {
class Connection;
}

namespace modusumgebung {

db::Connection *Verbindung();
// The main student list's statement with its bound values; `sqliteAnpassen` rewrites a sort by
// birthday (MONTH, DAY) that SQLite lacks.
TSQLMitWerten SchuelerListenAbfrage(bool sqliteAnpassen = false);
// The rows of a list statement as "Name, Vorname" and class.
QList<QPair<QString, QString>> SchuelerZeilen(const TSQLMitWerten &abfrage);
// Sections as ID and school-year text.
QList<QPair<int, QString>> Abschnitte(bool neuesteZuerst);
// SchulNr of the own school in the school database, 0 without one.
int SchulnrDerDatenbank();
bool Darf(int recht);
QProgressBar *Fortschrittsbalken(QWidget *fenster);
// What every import dialog gets: rights (signed in), school number (settings, else the
// database), current section, school form, team teaching and the database format.
TImportDialogUmgebung ImportUmgebung();

} // namespace modusumgebung

// A form whose panel `layMain` is docked into the main window while its mode is current.
template <class Form>
class TAngedocktesFormular : public TModusFormular
{
public:
    explicit TAngedocktesFormular(std::unique_ptr<Form> form) : m_form(std::move(form)) {}
    ~TAngedocktesFormular() override
    {
        // The docked content goes back to its form, which frees it.
        if (m_form && m_form->layMain && m_form->layMain->parent() != m_form.get())
            m_form->layMain->setParent(m_form.get());
    }
    QWidget *Formular() override { return m_form.get(); }
    void FormShow() override { m_form->FormShow(); }

protected:
    std::unique_ptr<Form> m_form;
};

// A dialog that its mode runs modally and frees at once.
template <class Dialog>
class TModalesFormular : public TModusFormular
{
public:
    explicit TModalesFormular(std::unique_ptr<Dialog> dialog) : m_dialog(std::move(dialog)) {}
    QWidget *Formular() override { return m_dialog.get(); }
    void ModalAusfuehren() override { ui::execModal(m_dialog.get()); }

protected:
    std::unique_ptr<Dialog> m_dialog;
};
