#pragma once
// Button glyphs of the question page and the question dialog, drawn by code.

#include <QIcon>

namespace editor::questionglyphs {

QIcon expandAll();     // a small tree with open boxes and a plus
QIcon collapseAll();   // the same tree folded, with a minus
QIcon loadPicture();   // a framed landscape with a green plus
QIcon removePicture(); // a framed landscape with a red cross
QIcon exportTree();    // an indented text page with an arrow leaving it
QIcon importTree();    // an indented text page with an arrow entering it

} // namespace editor::questionglyphs
