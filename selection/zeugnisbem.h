#pragma once

// "ZeugnisBemerkungen": the certificate remarks of the section chosen in the student card's
// section list, read only. One window serves the program's run; it follows the section list and
// Aktualisieren() re-reads it after the remark editor wrote a text.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;

namespace db {
class Connection;
class DataSource;
class Dataset;
class Query;
} // namespace db

class TFrm_ZeugnisBem : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_ZeugnisBem(QWidget *parent = nullptr);
    ~TFrm_ZeugnisBem() override;

    // The section list of the current student (its ID is the section row) and its database.
    void Verbinden(db::Connection *connection, db::Dataset *abschnitte);
    // The student's "Nachname, Vorname", asked on each re-read.
    std::function<QString()> NachVorname;
    // Re-reads the three texts of the current section.
    void Aktualisieren();

    QPlainTextEdit *ZeugnisBemerkungen() const { return memZeugnisBem; }
    QPlainTextEdit *ArbeitsSozialverhalten() const { return memASV; }
    QPlainTextEdit *Engagement() const { return memAUE; }
    QLabel *Name() const { return lblName; }

private:
    QLabel *lblName = nullptr;
    QPlainTextEdit *memZeugnisBem = nullptr, *memASV = nullptr, *memAUE = nullptr;
    QPointer<db::Dataset> m_abschnitte;
    std::unique_ptr<db::DataSource> m_link;
    std::unique_ptr<db::Query> m_qryZeugnisBem, m_qryBem;
};
