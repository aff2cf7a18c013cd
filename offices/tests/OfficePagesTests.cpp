// The four office pages side by side: one table for what each page does where the shared design
// leaves the answer to the office. Nothing here fetches; every office host points at a port that
// refuses connections all the same, so a fault cannot reach a real office.
#include "cipo/CPage_CIPO.h"
#include "depatis/CPage_DEPATIS.h"
#include "epo/CPage_EPO.h"
#include "uspto/CPage_USPTO.h"

#include "testing/MemoryPageView.h"
#include "testing/OfficeTestBed.h"
#include "testing/RecordingMessageSink.h"
#include "testing/RecordingOfficeShell.h"
#include "testing/RefusingPort.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using offices::PageCore;

struct Office {
    const char* name;
    std::function<std::unique_ptr<PageCore>(offices::PageView&, offices::OfficeShell&)> open;
    std::vector<const char*> hostSettings;
    const char* answer; // pane 1 once DownLoad with no selected row has run
};

template <class Page> std::unique_ptr<PageCore> Open(offices::PageView& view, offices::OfficeShell& shell) {
    return offices::OpenPage<Page>(view, shell);
}

const Office kOffices[] = {
    {"EPO",
     Open<CPage_EPO>,
     {CPage_EPO::kWorldwideHostSetting, CPage_EPO::kEpHostSetting, CPage_EPO::kWipoHostSetting},
     "No patentsSelected"},
    {"DEPATIS", Open<CPage_DEPATIS>, {depatis::kHostSetting}, "No patentsSelected"},
    {"CIPO", Open<CPage_CIPO>, {CPage_CIPO::kHostSetting}, "No patentsSelected"},
    // The USPTO page ends every download that set no error with "Idle".
    {"USPTO",
     Open<CPage_USPTO>,
     {CEngine_USPTO::kGrantHostSetting, CEngine_USPTO::kApplicationHostSetting},
     "Idle"},
};

// An option click on a page whose result list has no selected row (the user clicked beside the
// rows): Images, the scope and the first section check as the click leaves them, then the
// handler of the control clicked.
struct OptionClick {
    const char* name;
    int images, sections, firstSection;
    void (PageCore::*handler)();
};

const OptionClick kClicks[] = {
    {"Images unticked", 0, 0, 0, &PageCore::OnFormatChanged},
    {"whole document", 1, 0, 0, &PageCore::OnScopeChanged},
    {"a section ticked", 1, 1, 1, &PageCore::OnSectionChanged},
};

class OfficePages : public ::testing::Test {
protected:
    void TearDown() override { offices::ClearDesktopHooks(); }

    testsupport::TempFolder folder{"office-pages"};
    testsupport::RefusingPort port;
    desktop::RecordingMessageSink messages;
};

} // namespace

// In Search mode the option handlers enable DownLoad without asking for a selected result row;
// DownLoad then queues nothing and answers as the office does.
TEST_F(OfficePages, DownLoadWithoutASelectedRowIsOfferedAndAnswered) {
    for (const Office& office : kOffices) {
        for (const OptionClick& click : kClicks) {
            SCOPED_TRACE(std::string(office.name) + ", " + click.name);
            offices::MemoryPageView view;
            offices::RecordingOfficeShell shell;
            offices::UseTestFolder(shell, folder.Path(), messages);
            for (const char* setting : office.hostSettings)
                shell.SetPreference(setting, "127.0.0.1:" + std::to_string(port.Port()));
            auto page = office.open(view, shell);
            const auto& ids = page->Traits().ids;
            ASSERT_FALSE(view.IsEnabled(ids.download));
            ASSERT_TRUE(view.SelectedRows(ids.resultList).empty());

            view.SetCheck(ids.images, click.images);
            view.SetCheck(ids.full, !click.sections);
            view.SetCheck(ids.sections, click.sections);
            view.SetCheck(page->Traits().sectionChecks.front(), click.firstSection);
            ((*page).*click.handler)();
            EXPECT_TRUE(view.IsEnabled(ids.download));

            page->OnDownload();
            EXPECT_EQ(shell.panes[1], office.answer);
            const auto& said = shell.paneHistory[1];
            EXPECT_NE(std::find(said.begin(), said.end(), "No patentsSelected"), said.end());
            EXPECT_TRUE(page->m_queue.empty());
            EXPECT_EQ(view.RowCount(ids.downloadList), 0);
            EXPECT_FALSE(view.IsEnabled(ids.download));
            EXPECT_FALSE(shell.tabsLocked);
            EXPECT_FALSE(shell.busyFlag);
        }
    }
}
