/*
 * Runs the paste tab's recipient frame: a white top panel with paste and reset buttons and red
 * hints, over a two-column StringGridView on a StringGridModel. A paste fills the model through
 * CExcelUtil and remembers the column order it reports in m_columnOrder. GetAddressCount and
 * GetAddressList read the phone and name columns back from the model. m_pasting blocks both
 * buttons while a paste is still running.
 */
#include "recipients/Frameexcelpaste.h"

#include "platform/CodeSite.h"
#include "platform/Texttrim.h"
#include "recipients/Excelutil.h"
#include "recipients/Framestyle.h"
#include "recipients/Stringgridmodel.h"
#include "recipients/Stringgridview.h"
#include "widgets/Controlmaker.h"
#include "widgets/Framedockmanager.h"
#include "widgets/Mainwindowaccess.h"
#include "widgets/Picturebutton.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kLargeSend =
    QStringLiteral("5만건 이상 대량 문자 발송 시\n분할발송으로 발송부탁드립니다.\n예) 10분당 10,000건 씩 발송)");
constexpr int kLargeSendCount = 49999;
// Passed to StringGridView as its first argument.
constexpr int kWheelPage = 13;

} // namespace

TFrameExcelPaste::TFrameExcelPaste(QWidget* owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("FrameExcelPaste"));
    resize(576, 569);
    FrameStyle::SetFrameFont(this);
    BuildControls();
    InitSkin();
}

void TFrameExcelPaste::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PanelTop = FrameStyle::WhitePanel(this, "PanelTop");
    PanelTop->setFixedHeight(105);
    ImagePasteExcel = ControlMaker::MakeButton(PanelTop, "ImagePasteExcel",
                                               QStringLiteral("Ctrl+c 복사한 내용을 붙여넣기 합니다."), QRect(12, 10, 84, 28));
    ImageClear =
        ControlMaker::MakeButton(PanelTop, "ImageClear", QStringLiteral("목록을 초기화합니다."), QRect(102, 10, 72, 28));
    Label1 = FrameStyle::RedLabel(PanelTop, "Label1", QStringLiteral("엑셀 제목란은 선택하지 말아주세요.!"), 12);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(190, 10, 374, 28);
    LabelDescription = FrameStyle::RedLabel(PanelTop, "LabelDescription",
                                    QStringLiteral("엑셀 및 텍스트 파일 붙여넣기가 가능합니다.  \n\n엑셀 형식은 (이름 + 번호 또는 "
                                                   "번호 + 이름) 으로 입력하셔야 정상적으로 이용하실 수 있습니다."),
                                    13);
    LabelDescription->setWordWrap(true);
    LabelDescription->setGeometry(12, 44, 552, 58);
    layout->addWidget(PanelTop);

    PanelMain = FrameStyle::WhitePanel(this, "PanelMain");
    auto* mainLayout = new QVBoxLayout(PanelMain);
    mainLayout->setContentsMargins(12, 0, 0, 0);
    // The model has two columns, so the name column is always the one the phone column is not.
    m_model = new StringGridModel(2, this);
    ListView = new StringGridView(kWheelPage, 174, {202, 174}, PanelMain);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setModel(m_model);
    ListView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mainLayout->addWidget(ListView);
    layout->addWidget(PanelMain, 1);

    connect(ImagePasteExcel, &PictureButton::clicked, this, &TFrameExcelPaste::ImagePasteExcelClick);
    connect(ImageClear, &PictureButton::clicked, this, &TFrameExcelPaste::ImageClearClick);
    // A number edited in place may add or take away a recipient.
    connect(ListView, &CellGridView::EditFinished, this, [] { MainWindowAccess::Get().RefreshBalance(false); });
}

void TFrameExcelPaste::InitSkin()
{
    try {
        ImagePasteExcel->SetPictureBase(QStringLiteral("BTN_PASTE"));
        ImageClear->SetPictureBase(QStringLiteral("BTN_RESET"));
    } catch (const std::exception& e) {
        // A missing picture leaves the button without one; the frame still works.
        CodeSite::SendException(QStringLiteral("TFrameExcelPaste::InitSkin"), e);
    }
}

// Only rows whose trimmed phone cell passes CExcelUtil::IsMobileNumber are counted.
int TFrameExcelPaste::GetAddressCount() const
{
    const int column = PhoneColumn();
    int count = 0;
    for (int row = 0; row < m_model->RowCount(); ++row)
        if (CExcelUtil::IsMobileNumber(TrimBlanks(m_model->Cell(row, column))))
            ++count;
    return count;
}

QStringList TFrameExcelPaste::GetAddressList() const
{
    const int phoneColumn = PhoneColumn();
    // With the phone in column 1 the name is read from column 0, and the reverse.
    const int nameColumn = 1 - phoneColumn;
    QStringList lines;
    for (int row = 0; row < m_model->RowCount(); ++row) {
        QString phone = TrimBlanks(m_model->Cell(row, phoneColumn));
        phone.remove(u'-');
        // Any run of digits: a number edited by hand is sent as the user typed it.
        if (CExcelUtil::IsNumeric(phone))
            lines.append(TrimBlanks(m_model->Cell(row, nameColumn)) + QLatin1Char('=') + phone);
    }
    return lines;
}

void TFrameExcelPaste::ImagePasteExcelClick()
{
    CodeSiteMethod method("TFrameExcelPaste::ImagePasteExcelClick");
    // The paste runs the event queue while it works: a second paste waits for the next press.
    if (m_pasting)
        return;
    // The rollback resets m_pasting when the method returns, on every path.
    const QScopedValueRollback<bool> pasting(m_pasting, true);
    ListView->DiscardEditor();
    CExcelUtil excel;
    // An empty clipboard changes no row, so the rows keep the order they were read in.
    if (const int order = excel.PasteFromClipboard(*m_model); order != 0)
        m_columnOrder = order;
    MainWindowAccess& main = MainWindowAccess::Get();
    main.RefreshBalance(false);
    if (GetAddressCount() > kLargeSendCount && !main.IsSplitSendTicked())
        main.ShowToast(kLargeSend);
}

// A reset is ignored while a paste is running. Otherwise the open editor is dropped and the rows
// are emptied before the balance is refreshed.
void TFrameExcelPaste::ImageClearClick()
{
    CodeSiteMethod method("TFrameExcelPaste::ImageClearClick");
    if (m_pasting)
        return;
    ListView->DiscardEditor();
    m_model->SetRowCount(0);
    m_model->ClearRow(0);
    MainWindowAccess::Get().RefreshBalance(true);
}

void InstallExcelPasteFrame(FrameDockManager& manager)
{
    // Unlike the address frame's factory, this one calls no InitForm; the frame is returned as its
    // constructor leaves it.
    manager.SetExcelPasteFrameFactory([](QWidget* owner) -> QWidget* { return new TFrameExcelPaste(owner); });
}
