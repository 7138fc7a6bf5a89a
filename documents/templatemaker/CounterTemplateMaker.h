#pragma once

// The templates of the counter printers, made like the sheet ones and filled by the same
// macros: the receipt on acceptance and on issue for a 58 mm and an 80 mm thermal roll (a
// page of the roll's width; what is printed is as long as the content), and the label stuck
// on a device on the shelf, 58 x 40 mm and 40 x 30 mm.

#include <QString>
#include <QStringList>

namespace korvel {

class CounterTemplateMaker
{
public:
    enum Roll
    {
        Roll58 = 58,
        Roll80 = 80,
    };
    enum Label
    {
        Label58x40,
        Label40x30,
    };

    // The files' names, as makeAll() writes them.
    static QString gettingName(Roll roll);
    static QString sendingName(Roll roll);
    static QString labelName(Label label);
    static QStringList names();

    static void makeAll(const QString& folder);
    static void makeGetting(const QString& path, Roll roll);
    static void makeSending(const QString& path, Roll roll);
    static void makeLabel(const QString& path, Label label);
};

} // namespace korvel
