#pragma once

// Why a document template does not open, told in the desk's words: a spreadsheet of another
// format saved under the template's name, a file that is no spreadsheet, or a damaged one.

#include <QString>

namespace korvel {

class DocumentError;
class TemplateError;

class TemplateDiagnosis
{
public:
    // What the file at path is, as the end of "Шаблон ... не открывается: ..."; empty when
    // the reader's own account of the error is all there is to tell.
    static QString whatIsWrong(const QString& path);
    // The error to raise for a template that failed to open or fill with error.
    static TemplateError errorFor(const QString& path, const DocumentError& error);
};

} // namespace korvel
