#pragma once

// The global subject change: one subject replaced by another in the grade rows, the courses and
// the student's Abitur, FHR, vocational and ZP10 subject rows. All six tables change together or
// not at all. The dialog "Fächer global ändern" and the command line run the same class.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace db {
class Connection;
}

// One statement of the change: its label and whether it writes the abbreviation too.
struct TFachGlobalSchritt
{
    const char *label;
    const char *tabelle;
    bool mitKrz;
};

class TFachGlobalAenderung
{
public:
    explicit TFachGlobalAenderung(db::Connection &connection) : m_con(connection) {}

    static const QList<TFachGlobalSchritt> &Schritte();

    // Replaces source by target in one transaction; false with the failing table's label and the
    // database's message in Fehler(), nothing changed then. Fortschritt gets each label first.
    bool FachGlobalAendern(qint64 quelle, qint64 ziel,
                           const std::function<void(const QString &)> &fortschritt = {});
    const QString &Fehler() const { return m_fehler; }
    // Rows changed per label of the last run ("Kurse: 3").
    const QStringList &Protokoll() const { return m_protokoll; }
    // The rows a change would touch, per label, without writing.
    QStringList Vorschau(qint64 quelle);

private:
    db::Connection &m_con;
    QString m_fehler;
    QStringList m_protokoll;
};

class TFrm_FachGlobalAEndern : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_FachGlobalAEndern(db::Connection &connection, QWidget *parent = nullptr);
    ~TFrm_FachGlobalAEndern() override;

    qint64 FQuellFach_ID = 0;
    void FormShow();
    void btnOKClick();

    QComboBox *lcbxQuelle, *lcbxZiel;
    QLabel *lblFortschritt;
    QPushButton *btnOK, *btnAbbrechen;

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Connection &m_con;
    bool m_gezeigt = false;
};
