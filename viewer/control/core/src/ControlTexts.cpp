/*
 * Supplies the wording the viewer shows: page and image counters built on request, and fixed texts
 * for help, hit-count notices, toolbar help and new features. The four functions turn their
 * numbers into text as they come, without range checks, so callers pass one-based positions and
 * real totals. The fixed texts are views over string literals, which live as long as the program,
 * so a view can be handed around without copying the characters. The functions and the constants
 * share no state and need no order of calls.
 */
#include "viewercontrol/ControlTexts.h"

namespace viewer {

std::string PageOfText(int page, int count) {
    return "Page " + std::to_string(page) + " of " + std::to_string(count);
}

// Differs from PageOfText in the separator alone: page 3 of 12 gives "Page 3 / 12" here and "Page
// 3 of 12" there.
std::string PageSlashText(int page, int count) {
    return "Page " + std::to_string(page) + " / " + std::to_string(count);
}

std::string ImageText(int index, int count) {
    return "Image " + std::to_string(index) + "/" + std::to_string(count);
}

// The page count picks the wording. With index 2, 5 images and pageCount 1 the result is "Showing
// 2/5"; with pageCount 12 it is "Page 2/12" and imageCount is not used. A pageCount of 0 takes the
// first form too.
std::string CreatedText(int index, int imageCount, int pageCount) {
    if (pageCount < 2)
        return "Showing " + std::to_string(index) + "/" + std::to_string(imageCount);
    return "Page " + std::to_string(index) + "/" + std::to_string(pageCount);
}

// Adjacent literals are joined into one string, so the line breaks a reader sees come from the \n
// marks and not from the layout here.
const std::string_view kHowToText =
    "You can copy a PART or the ENTIRE image to your favorite Word Processor, like MS Word.\n\n"
    "PARTIAL IMAGE\n"
    "1. Select the shape that you want.\n"
    "2. Press down the left Mouse Button and drag the area of the image that you would like to copy\n"
    "3. Select Copy Region.\n"
    "4. Use the Paste command in your Word Processor\n"
    "5. Click on Cancel Region OR Pan Tool when done.\n"
    "\n"
    " ENTIRE IMAGE\n"
    "1. Select Copy Entire Image\n"
    "2. Use the Paste command in your Word Processor\n";

const std::string_view kHitCountWarning =
    "According to USPTO, Individuals, companies, IP addresses, or blocks of IP addresses who, in effect, "
    "deny "
    "service to the general public by generating unusually high numbers (1000 or more) of daily database "
    "accesses (searches, pages, or hits), whether generated manually or in an automated fashion, may be "
    "denied "
    "access to these servers without notice.";

// The 1000 and the 1 are spelled out as words, here and in kHitCountReset, so a change to the
// counting limit means editing both texts.
const std::string_view kHitCountExplanation =
    "--The USPTO HitCount gives you the number of times you have accessed USPTO using Sorvia.\n"
    "--DO NOT rely in this number as USPTO might change the definition of  a hit when you access it's site.\n"
    "--THIS IS TO BE USED ONLY AS A ROUGH ESTIMATE. The User is ultimately responsible for USPTO usage "
    "limits.\n"
    "You can RESET the count on a daily basis to have an estimate of the Hits. \n"
    "When the HitCount reaches 1000 or when re-installed, it will be reset back to 1 automatically.";

const std::string_view kHitCountReset =
    "RESET:\n"
    "--You can RESET the count on a daily basis to have an estimate of the Hits per Day.\n"
    "--When the HitCount reaches 1000 or when re-installed, it will be reset back to 1 automatically.";

// Flag indexes: 0 SavePrint, 1 MultiPage, 2 Apps, 3 Playback, 4 Preferences, 5 Abort, 6 Zoom,
// 7 Clipboard, 8 Edit, 9 Pan.
const ToolbarHelpLine kToolbarHelpLines[10] = {
    {0, "1", "PRINT/SAVE: Print or save the image or the whole patent."},
    {1, "2", "PAGE NAVIGATION: Front, Previous, GoTo, Next and Last page."},
    {2, "3", "Open Brevant to search and download patents, or Lentara to view saved patents."},
    {3, "4", "PLAYBACK: Play all pages as a slide show, and stop it."},
    {4, "5", "PREFERENCES: Print, save and display settings, hit count and help."},
    {5, "6", "ABORT: Stop a page download or a lengthy saving."},
    {6, "7", "ZOOM: Zoom regional, zoom in and zoom out."},
    {7, "8", "CLIPBOARD: Copy a region or the entire image."},
    {8, "9", "UNDO/REDO/ORIGINAL: Reload the original image."},
    {9, "10", "PAN: Drag the image with the mouse."},
};

// Twelve literals make ten entries, because two entries are split over two lines. A comma lost
// between entries would still compile: two lines would merge and the last entry would become an
// empty view.
const std::string_view kNewFeatureLines[10] = {
    "Some of the new features.........",
    "==>Save Time by Printing and Saving at the same time, with a Single Click.",
    "==>Print Directly from the Toolbar Print Button without any extra Dialog Boxes.",
    "==>Documentation is on our web site: www.palomet.example",
    "==>You can access this Help Dialog from User Preferences->Help",
    "USER PREFERENCES is the Control Center to set your own personal preferences for various PRINT, SAVE and "
    "DISPLAY features.",
    "Open Saved Patents using Lentara.",
    "Search and Download Patents from European Patent Office using Brevant.",
    "==>Browse the entire Patent with a Single Click using the Playback Option before you actually Print or "
    "Save.",
    "==>Automatically opens the entire Patent right after saving for viewing.",
};

} // namespace viewer
