#pragma once

// The exchange import docked in the main window ("Datenimport"): the folder, the kinds whose
// files lie in it, the address options and the import kind. The reading is TTessilImport's; what
// the dialog needs of its neighbours (own school, settings, rights, the student list and the
// catalogue objects to re-read) comes through TImportDialogUmgebung, which the main window's mode
// form fills.

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QToolButton;
class TTessilImport;

namespace db {
class Connection;
}

struct TImportDialogUmgebung
{
    // Rights of the signed-in user; false without one.
    std::function<bool(int)> darf;
    // New admissions locked by the settings.
    std::function<bool()> keineNeueingabe;
    std::function<int()> schulnr;
    std::function<int()> aktAbschnitt;
    std::function<QString()> schulform;
    std::function<bool()> teamTeaching;
    std::function<QString()> dbFormat;
    // The main student list read anew.
    std::function<void()> schuelerNeuLesen;
    // The catalogue objects read anew; with `kurse` also the course object and its lookups.
    std::function<void(bool kurse)> katalogeNeuLesen;
    // Last settings of an importer before it runs (server lists in tests).
    std::function<void(TTessilImport &)> importerEinrichten;
    // The main window's progress bar, shown while the import runs.
    QProgressBar *progress = nullptr;
};

class TFrm_TessilImport : public QWidget
{
public:
    // One entry of the check list: its text (the importer's key), the file that must lie in the
    // folder and whether the school-change import leaves it out.
    struct TEintrag
    {
        const char *text;
        const char *datei;
        bool ohneSchulwechsel;
    };
    static const QList<TEintrag> &Eintraege();

    TFrm_TessilImport(db::Connection *connection, TImportDialogUmgebung umgebung, QWidget *parent = nullptr);
    ~TFrm_TessilImport() override;

    void FormShow();
    void OrdnerWaehlen();
    // Rebuilds the check list for the folder and applies the import kind.
    void ListeAufbauen(const QString &ordner);
    void ImportartGeaendert();
    void AlleAus();
    void InfoZeigen();
    // "Importieren"; true when the importer ran to its end.
    bool Importieren();

    bool KurseImportiert() const { return FKurseImportiert; }
    // The entry of a text, or none.
    QListWidgetItem *Eintrag(const QString &text) const;
    QStringList AngezeigteEintraege() const;

    static QString RegistryPfad() { return QStringLiteral("Software\\Tessil3000"); }

    QWidget *layMain = nullptr;
    QLineEdit *edInputDir = nullptr;
    QToolButton *btnInputDir = nullptr;
    QListWidget *chlbxFiles = nullptr;
    QPushButton *btnAlleAus = nullptr;
    QGroupBox *grbxOptionen = nullptr;
    QSpinBox *edTelNrStellen = nullptr, *edNameStellen = nullptr;
    QCheckBox *chbxBrancheIdent = nullptr;
    QComboBox *cbxImportOptions = nullptr;
    QToolButton *btnInfo = nullptr;
    QCheckBox *chbxKeineNeuanlage = nullptr, *chbxKeineAenderung = nullptr;
    QPushButton *btnImport = nullptr;
    QLabel *lblTabelle = nullptr;

private:
    db::Connection *FCon;
    TImportDialogUmgebung FUmgebung;
    bool FKurseImportiert = false;
};

// Re-reads the program's catalogue objects after an import: subjects, grade levels, teachers,
// classes, courses, religions, guardian kinds and the address lookups; with `kurse` the course
// object from scratch, its lookup query and the lookups on it.
void ImportKatalogeNeuLesen(bool kurse);
