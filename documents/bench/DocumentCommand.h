#pragma once

// A document command as the desk meets it: from the menu (the window made busy) through the
// fill with its progress in the status bar to the preview's pages drawn, or to the PDF saved;
// in a main window of a few hundred grid rows, whose repaints are counted beside the time.

namespace korvel {

class DocumentCommand
{
public:
    // Prints, for each document, the least time of runs and how they split.
    static void print(int runs);
};

} // namespace korvel
