#pragma once

// The frame the group grids share: a grid over the form's memory table, "In Datenbank
// übernehmen" (bold, disabled until the first edit) and "Abbrechen", a progress bar, grid lines
// from the user's private settings and Enter moving to the next row. Forms add their controls
// above the grid.

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <functional>

class DataGrid;
class QCloseEvent;
class QBoxLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace db {
class Dataset;
}

namespace groups {

class TGitterFenster : public QDialog
{
    Q_OBJECT
public:
    explicit TGitterFenster(QWidget *parent = nullptr);
    ~TGitterFenster() override;

    DataGrid *grid() const { return m_grid; }
    QPushButton *btnUebernehmen() const { return m_ok; }
    QPushButton *btnAbbrechen() const { return m_abbrechen; }
    QProgressBar *progress() const { return m_progress; }
    QLabel *hinweis() const { return m_hinweis; }

    // The program's message box (the tests answer it).
    static int Frage(const QString &text, int typ, int knoepfe);
    static void Fehler(const QString &text);

protected:
    QVBoxLayout *oben() const { return m_oben; }
    void setDataset(db::Dataset *ds);
    // For a form's destructor, before the data the grid shows goes: the grid goes first, so that
    // its model does not reset over a table that is being freed.
    void gitterAbbauen();
    // Progress for a load or save; false after "Abbrechen" was clicked during a load.
    bool fortschritt(int erledigt, int gesamt);
    void aenderungMelden() { m_ok->setEnabled(true); }
    // Posts the grid's pending edit; false when the record cannot be posted.
    bool offeneEingabeBuchen();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether the window may close (the close box, Escape, "Abbrechen"): asks about unsaved edits.
    virtual bool schliessenErlaubt() { return true; }
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void done(int r) override;
    void showEvent(QShowEvent *event) override;

    // A form's save: the pending edit posted (by `buchen` when the form has more to post), the
    // data's save, its error in the message box; after a save the button is grey again.
    bool speichernUeber(const std::function<bool(QString *)> &speichern,
                        const std::function<bool()> &buchen = {});
    // "In Datenbank übernehmen" saves through `speichern` and closes without asking again.
    void uebernehmenSchliesst(std::function<bool()> speichern);
    // Rows read anew: the grid takes the table again with fitting widths, the button is grey.
    void neuAnzeigen(db::Dataset *ds);
    // Loads once, right after the window first shows, unless it was loaded before.
    void ladenBeimZeigen(std::function<void()> laden) { m_lader = std::move(laden); }

    bool m_laedt = false;
    bool m_abbruch = false;
    bool m_geladen = false;
    // The window closes without the question about unsaved edits.
    bool m_ohneFrage = false;

private:
    std::function<void()> m_lader;
    DataGrid *m_grid = nullptr;
    QPushButton *m_ok = nullptr, *m_abbrechen = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_hinweis = nullptr;
    QVBoxLayout *m_oben = nullptr;
    QElapsedTimer m_seitEreignissen; // since the events were last handled during a load or save
};

} // namespace groups
