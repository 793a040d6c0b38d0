#pragma once

// The source viewer: a template's XML text or a template's script listing, read-only at first,
// editable through "&Bearbeiten". Template texts are checked before they are saved (see
// vorlagenpruefung.h); the viewer only ever writes the text it holds.

#include <QDialog>
#include <QPlainTextEdit>
#include <QStringList>
#include <QUrl>
#include <QSyntaxHighlighter>
#include <functional>

class QLabel;
class QMenu;
class QListWidget;
class QTreeWidget;
class QPushButton;
class TdmPipelines;

namespace reports {

// "Report-Dateien|*.rtm|Alle Dateien|*.*" in Qt's form "Report-Dateien (*.rtm);;Alle Dateien (*)".
QString QtDateifilter(const QString &windowsFilter);

// Completion entries, each "first|second|image" for names (image 1 pipeline, 2 field, 3 function)
// or "snippet name|description|" for the band and component snippets (Snippet() gives their text).
// Pipelines and their fields from the pipelines module (when given), the report functions of the
// scripts' registry by category; the program's own script functions as "name|category|3|declaration".
QStringList VervollstaendigungsEintraege(TdmPipelines *pipelines);
// The text a snippet entry inserts; empty for a name entry.
QString Snippet(const QString &eintrag);

// Editor with a gutter (line numbers of the visible lines, right-aligned, and the marks of up to
// 10 bookmarks): Ctrl+Shift+0..9 sets or clears a bookmark on the caret's line, Ctrl+0..9 jumps.
class TListerEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TListerEditor(QWidget *parent = nullptr);
    ~TListerEditor() override;

    int gutterWidth() const;
    void paintGutter(QPaintEvent *event);
    // Bookmark 0..9 on a 0-based line; -1 clears it.
    void setBookmark(int number, int line);
    int bookmarkLine(int number) const;
    void toggleBookmark(int number);
    bool gotoBookmark(int number);

    // The completion list for the word before the caret; Ctrl+Space opens it.
    void showCompletion();
    QListWidget *completionList() const { return m_completion; }
    void acceptCompletion();
    QStringList Eintraege;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString wordBeforeCaret() const;
    QWidget *m_gutter;
    QListWidget *m_completion;
    int m_bookmarks[10];
};

// Highlighting of the template XML (tags, attribute names and values, comments) and of script
// text (key words, strings, comments, numbers); script mode for listings.
class TListerHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    TListerHighlighter(QTextDocument *document, bool script);

protected:
    void highlightBlock(const QString &text) override;

private:
    bool m_script;
};

// The online reference of the report functions (a setting); only an https address, else empty.
QUrl FunktionsReferenzAdresse();

// The outline of a template text: one entry per element (band, group, component ...), named by its
// name or element name with its kind, and its 1-based line; nested as in the text. Content elements ("text") are left out.
struct GliederungsEintrag
{
    QString text;
    int zeile = 0;
    int tiefe = 0;
};
QList<GliederungsEintrag> VorlagenGliederung(const QString &xml);

class TfrmLister;

// Entries a registered component class adds to the editor's context menu (the viewer, the caret
// position where the menu was asked for). Registered by name; a name registered again replaces.
using TListerKontextEintraege = std::function<void(QMenu &menu, TfrmLister &lister, int caret)>;
void ListerKontextEintraegeRegistrieren(const QString &name, TListerKontextEintraege eintraege);
void ListerKontextEintraegeEntfernen(const QString &name);

class TfrmLister : public QDialog
{
    Q_OBJECT
public:
    enum Art { Vorlage, Listing };
    explicit TfrmLister(QWidget *parent = nullptr);
    ~TfrmLister() override;

    // On a file; false (with "Datei ... nicht gefunden!") when it does not exist.
    bool DateiLaden(const QString &path);
    // On a text not saved yet, with the file name it is saved under by default.
    void TextZeigen(const QString &text, const QString &dateiName);
    // On a listing of the template at templatePath.
    void ListingZeigen(const QString &templatePath, const QStringList &zeilen);

    // "&Bearbeiten" is offered (templates: right 33).
    void setBearbeitenErlaubt(bool on);
    void BearbeitenUmschalten();
    bool Speichern();             // through the save dialog; true when written
    void Suchen();                // the find dialog (Ctrl+F)
    bool Weitersuchen();          // the last text again (F3)
    void Vorschau();              // the unsaved text through the engine's preview
    bool UnterberichtSpeichern(); // the subreport element at the caret as a template of its own
    void FunktionsReferenzOeffnen();
    // The report tree beside a template's text, shown while the option asks for it.
    void BerichtsbaumAktualisieren();
    // The editor's context menu at a text position: the standard entries, then the registered ones.
    QMenu *KontextMenueErzeugen(int caret);

    QString FFileName;
    Art FArt = Vorlage;
    QString Filter; // Qt form
    QString DefaultSuffix;
    TListerEditor *Editor = nullptr;
    QPushButton *btnSpeichern = nullptr;
    QPushButton *btnEnde = nullptr;
    QPushButton *btnBearbeiten = nullptr;
    QPushButton *btnVorschau = nullptr;
    QPushButton *btnUnterbericht = nullptr;
    QPushButton *btnReferenz = nullptr;
    QTreeWidget *Berichtsbaum = nullptr;
    QLabel *lblStatus = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    bool schreiben(const QString &path);
    bool schliessenErlaubt();
    void platzSpeichern();
    TListerHighlighter *m_highlighter = nullptr;
    QString m_suchText;
    bool m_bearbeitenErlaubt = true;
};

// Opens the viewer on a template file, modally; bearbeiten starts it in edit mode (right 33 is
// tested here as well).
void QuelltextZeigen(QWidget *parent, const QString &datei, bool bearbeiten = false);
// Opens the viewer in edit mode on a text not yet saved ("Neuen Report erzeugen": the skeleton,
// default name "Neuer_Report.rtm" in the folder).
void NeuenQuelltextZeigen(QWidget *parent, const QString &text, const QString &dateiName);
// The skeleton of a new template (main pipeline "Schueler").
QString VorlagenGeruest(const QString &dateiName);
// Opens the viewer on a script listing of the template at templatePath.
void CodeZeigen(QWidget *parent, const QString &templatePath, const QStringList &zeilen);
// Loads the template, builds its listing and shows it ("Keinen RAP-Code im Report gefunden."
// when there is none).
void RapCodeZeigen(QWidget *parent, const QString &templatePath);

} // namespace reports
