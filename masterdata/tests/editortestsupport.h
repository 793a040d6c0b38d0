#pragma once

// Shared by the master-data editor tests: the spreadsheet export of an editor through the preview,
// read back by an outside reader (python3-openpyxl).

#include <QFile>
#include <QProcess>
#include <QStringList>

#include "masterdata/stammdateneditor.h"
#include "ui/modalhook.h"
#include "ui/xls4viewer.h"

namespace editortest {

inline bool openpyxlDa()
{
    return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0;
}

// Exports through the preview into file and returns the sheet's rows, cells joined by "|";
// the answerer installed before is put back.
inline QStringList exportLesen(TStammdatenEditor &editor, const QString &file)
{
    ui::ModalAnswerer vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (r.kind == ui::ModalRequest::SaveFileName)
            return file;
        if (auto *v = qobject_cast<TFrm_XLS4Viewer *>(r.dialog))
            v->btnOKClick();
        return QVariant();
    });
    editor.OnExportOeffnen = [](const QString &) {};
    const QString gespeichert = editor.ExcelExport();
    ui::setModalAnswerer(vorher);
    if (gespeichert.isEmpty() || !QFile::exists(file))
        return {};
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows(values_only=True):
    print('|'.join('' if v is None else str(v) for v in row))
)"),
                                                  file});
    if (!py.waitForFinished(60000))
        return {};
    return QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace editortest
