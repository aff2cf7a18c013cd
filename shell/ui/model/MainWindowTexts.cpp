/*
 * Computes the status pane widths and picks the texts the main window shows. Each function works
 * from its arguments alone and keeps no state, so calls may come in any order. The only real
 * arithmetic is in LayOutPanes, which serves the fixed panes first and then divides the remainder
 * between title and message.
 */
#include "MainWindowTexts.h"

#include <algorithm>

namespace shellui {

std::string MessagePaneText() {
    return "Idle" + std::string(109, ' ');
}

PaneWidths LayOutPanes(int available, int titleNeed, int messageNeed, int messageMinimum, int animationNeed,
                       int officeNeed) {
    PaneWidths widths{0, 0, animationNeed, officeNeed};
    // When panes 2 and 3 alone exceed the bar, rest becomes 0 and the other two panes get no width
    // instead of a negative one.
    const int rest = std::max(0, available - animationNeed - officeNeed);
    messageMinimum = std::min(messageMinimum, messageNeed);
    if (rest >= titleNeed + messageNeed) {
        widths.message = messageNeed;
    } else if (rest >= titleNeed + messageMinimum) {
        // With rest 600, needs of 300 and 400 and a minimum of 100, pane 0 keeps its 300 and pane
        // 1 gets the other 300.
        widths.message = rest - titleNeed;
    } else {
        // Too narrow for both: share what is left in the proportion of their needs.
        const long total = static_cast<long>(titleNeed) + messageMinimum;
        // With the same needs and rest 300, pane 1 gets 300 * 100 / 400 = 75 and pane 0 the other
        // 225.
        widths.message = total > 0 ? static_cast<int>(static_cast<long>(rest) * messageMinimum / total) : 0;
    }
    // Taking the title as the remainder makes the two widths add up to rest exactly; pixels lost
    // in the division go to pane 0.
    widths.title = rest - widths.message;
    return widths;
}

std::string OfficeName(int office) {
    switch (office) {
    case 0:
        return "EPO";
    case 1:
        return "DEPATIS";
    case 2:
        return "CIPO";
    case 3:
        return "USPTO";
    default:
        return {};
    }
}

std::string OpenFailureMessage(std::string_view path) {
    auto viewerText = [](std::string_view kind, std::string_view viewer) {
        std::string text = "Brevant cannot locate your ";
        text += kind;
        text += ".\nTry opening Patents manually using the VIEW Comand from the Brevant Menu.\n"
                "---To install the required ";
        text += kind;
        text += ", please check the FAQ's section from Start->Programs->quillon->Brevant->Help\n"
                "\t\t\tOR\t\t\t\n---If you are sure you have the ";
        text += viewer;
        text += ", Brevant is unable to locate it.\nOpen the Patents directly using the appropriate ";
        text += viewer;
        text += ".\nUncheck the **View the Patents after DownLoad** option in Preferences so that you "
                "will not see this message again";
        return text;
    };
    // The extension may stand anywhere in the path: "scan.tiff" gets the TIFF text, and
    // "a.pdf.tif" the PDF text because this test comes first.
    if (path.find(".pdf") != std::string_view::npos)
        return viewerText("PDF Reader", "PDF Viewer");
    if (path.find(".tif") != std::string_view::npos)
        return viewerText("TIFF Viewer", "TIFF Viewer");
    std::string text = "Brevant cannot open the file:\n\n";
    text += path;
    text += "\n\nOpen it directly with a program that can show it.";
    return text;
}

std::string ViewStartFolder(std::string_view patentFolder, std::string_view saveDir) {
    return std::string(patentFolder.empty() ? saveDir : patentFolder);
}

} // namespace shellui
