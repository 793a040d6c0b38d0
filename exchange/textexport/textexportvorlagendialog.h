#pragma once

// The template dialog "Vorlagen für Text-Export": the templates of the school database in a grid,
// three navigator buttons (insert, delete, rename through input boxes), and in mode "EI" the
// import and export of template files. The text-export dialog opens it to choose the template
// to save into ("I") or to load ("B"); the main window opens it for the files ("EI").

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class DataGrid;
class QPushButton;

namespace db {
class Connection;
class Query;
} // namespace db

class TFrm_TextExportVorlagen : public QDialog
{
    Q_OBJECT
public:
    // qry: the template query to show (the central module's qryTextExpVorlagen); none: that one
    // when it works on the same connection, else one of the dialog's own.
    explicit TFrm_TextExportVorlagen(db::Connection &con, db::Query *qry = nullptr,
                                     QWidget *parent = nullptr);
    ~TFrm_TextExportVorlagen() override;

    QString OperationMode = QStringLiteral("B"); // "I", "B" or "EI"
    QString Vorlage;                             // result: the chosen template's name
    QStringList FTextExpVorlageDaten;            // key list of the row being exported
    QString StartOrdner;                         // of the file dialogs; the group folder when empty

    // Opens the query and arranges the buttons for the mode (also done on the first show).
    void FormShow();

    enum TNavAktion { nbInsert, nbDelete, nbEdit };
    // The navigator's buttons run the dialog's own action; the default action is always cancelled
    // (false).
    bool DBNavigator1BeforeAction(TNavAktion aktion);

    void btnImpOrtClick();
    void btnExpOrtClick();
    // The current row to a file / a file into the current row, with their messages.
    bool VorlageDateiSchreiben(const QString &datei);
    bool VorlageDateiLesen(const QString &datei);

    db::Query *qryTextExpVorlagen() const { return m_qry; }
    QString AktuellerName() const;
    // Reads the table again and stands on that name (exact, else without regard to case).
    bool TabelleNeuLesen(const QString &name);

    DataGrid *grdVorlagen;
    QPushButton *btnInsert, *btnDelete, *btnEdit;
    QPushButton *btnUebernehmen, *btnAbbrechen, *btnImpOrt, *btnExpOrt;

public slots:
    // "Abbrechen" ("Schließen" in mode "EI") and Escape: cancel.
    void Abbrechen();
    // "Übernehmen", a double click and every other way of closing: a pending edit is posted (a
    // failed one undone, and the close counts as cancel), the current name becomes Vorlage.
    void Uebernehmen();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The close box ends here: it accepts, as the other ways do.
    void reject() override;

private:
    void knoepfeAktualisieren();
    void spaltenEinrichten();

    db::Connection &m_con;
    db::Query *m_qry = nullptr;
    std::unique_ptr<db::Query> m_eigeneQry;
    bool m_gezeigt = false;
};

namespace textexport {
// The dialog in mode "EI" (or another mode) with that caption, as the main window's action opens
// it; true when it was accepted.
bool VorlagenDialogZeigen(db::Connection &con, const QString &art, const QString &caption,
                          QWidget *parent = nullptr);
} // namespace textexport
