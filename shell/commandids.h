// Command identifiers of the program's own commands. The standard commands
// (New, Open, Save, Print, Exit, About, recent files...) use wx's own ids.
#pragma once

namespace cmd {

// Menu ids must stay below 0x8000; the commands numbered above that are
// shifted down by 0x4000, into a range nothing else of ours uses.
constexpr int WxCommandId(int id) noexcept
{
    return id < 0x8000 ? id : id - 0x4000;
}

constexpr int CalibrationHelp = WxCommandId(4684);
constexpr int QuickReferenceGuide = WxCommandId(32782);
constexpr int AddImageBox = WxCommandId(36863);
constexpr int AddBox = WxCommandId(36864);
constexpr int AddLine = WxCommandId(36865);
constexpr int AddText = WxCommandId(36866);
constexpr int AddBitmap = WxCommandId(36867);
constexpr int SetFieldPoints = WxCommandId(36869);
constexpr int AddBarCodeBox = WxCommandId(36870);
constexpr int EditObject = WxCommandId(36871);
constexpr int MoveObject = WxCommandId(36872);
constexpr int DeleteObject = WxCommandId(36873);
constexpr int SendToBack = WxCommandId(36875);
constexpr int SendToFront = WxCommandId(36876);
constexpr int AddCheckbox = WxCommandId(36877);
constexpr int AddTextbox = WxCommandId(36878);
constexpr int FormAttributes = WxCommandId(36879);
constexpr int EditValue = WxCommandId(36880);
constexpr int HideSelectedValues = WxCommandId(36881);
constexpr int ShowSelectedValues = WxCommandId(36882);
constexpr int AddCustomTemplate = WxCommandId(36883);
constexpr int SaveCustomTemplate = WxCommandId(36884);
constexpr int CreateGroupBox = WxCommandId(36885);
constexpr int FormColors = WxCommandId(36886);
constexpr int SaveValueSet = WxCommandId(36887);
constexpr int LoadValueSet = WxCommandId(36888);
constexpr int DeleteValueSet = WxCommandId(36889);
constexpr int AddRecord = WxCommandId(36890);
constexpr int CancelEdits = WxCommandId(36893);
constexpr int DeleteRecord = WxCommandId(36894);
constexpr int FindRecord = WxCommandId(36896);
constexpr int OpenFormDatabase = WxCommandId(36897);
constexpr int SaveRecord = WxCommandId(36898);
constexpr int ProcessAllOpenImages = WxCommandId(36900);
constexpr int ProcessFormImage = WxCommandId(36901);
constexpr int SaveAllProcessedForms = WxCommandId(36907);
constexpr int SaveAllScannedImages = WxCommandId(36908);
constexpr int SelectScanner = WxCommandId(36910);
constexpr int DeselectScanner = WxCommandId(36911);
constexpr int PrintAllProcessedForms = WxCommandId(36912);
constexpr int ScanNewImage = WxCommandId(36914);
constexpr int RecordNumberPane = WxCommandId(36918);
constexpr int CursorPosPane = WxCommandId(36919);
constexpr int DatabaseToolbar = WxCommandId(36922);
constexpr int FormToolbar = WxCommandId(36924);
constexpr int HtmlToolbar = WxCommandId(36925);
constexpr int SnapPane = WxCommandId(36926);
constexpr int PrintForms = WxCommandId(36927);
constexpr int HtmlTableReport = WxCommandId(36928);
constexpr int HtmlChart = WxCommandId(36929);
constexpr int ShowGrid = WxCommandId(36930);
constexpr int SnapToGrid = WxCommandId(36931);
constexpr int Undo = WxCommandId(36932);
constexpr int Redo = WxCommandId(36933);
constexpr int GroupSelectedItems = WxCommandId(36935);
constexpr int UngroupSelectedItems = WxCommandId(36936);
constexpr int DuplicateGroup = WxCommandId(36937);
constexpr int CloseAll = WxCommandId(36940);
constexpr int DictionaryEditor = WxCommandId(36941);
constexpr int HtmlBack = WxCommandId(36943);
constexpr int HtmlForward = WxCommandId(36944);
constexpr int HtmlRefresh = WxCommandId(36945);
constexpr int HtmlHome = WxCommandId(36946);
constexpr int ZoomIn = WxCommandId(36950);
constexpr int ZoomOut = WxCommandId(36951);
constexpr int ZoomAll = WxCommandId(36952);
constexpr int SelectAll = WxCommandId(36953);
constexpr int DeselectAll = WxCommandId(36954);
constexpr int Zoom100 = WxCommandId(36956);
constexpr int PageUp = WxCommandId(36960);
constexpr int PageDown = WxCommandId(36961);
constexpr int Top = WxCommandId(36962);
constexpr int End = WxCommandId(36963);
constexpr int StartTraining = WxCommandId(36964);
constexpr int StopTraining = WxCommandId(36965);
constexpr int WriteTrainingSets = WxCommandId(36966);
constexpr int ExampleForms = WxCommandId(36967);
constexpr int ExampleImages = WxCommandId(36968);
constexpr int Support = WxCommandId(36969);
constexpr int ApplicationPreferences = WxCommandId(36972);
constexpr int SetImageName = WxCommandId(36974);
constexpr int EngineSettings = WxCommandId(36980);
constexpr int PrintRecord = WxCommandId(36984);
constexpr int ExportData = WxCommandId(36985);
constexpr int ImportData = WxCommandId(36986);
constexpr int BatchScan = WxCommandId(36987);
constexpr int SetCharacterNames = WxCommandId(36989);
constexpr int BatchProcess = WxCommandId(36990);

// The framework's print-without-dialog command (57608): prints the active
// view's document on the current printer at once. Like the toolbar toggles of
// menus.h it is brought below 0x8000 by taking 0x8000 off.
constexpr int PrintDirect = 57608 - 0x8000;

// The framework's Undo (57643) of the page-image and HTML windows' Edit menu
// and of the main frame's keys. Nothing handles it: it stays disabled.
constexpr int StandardUndo = 57643 - 0x8000;

// The framework's record-move commands of the Database menu and toolbar
// (59648 to 59651), brought below 0x8000 the same way.
constexpr int FirstRecord = 59648 - 0x8000;
constexpr int LastRecord = 59649 - 0x8000;
constexpr int NextRecord = 59650 - 0x8000;
constexpr int PrevRecord = 59651 - 0x8000;

// The program's own commands other than CalibrationHelp lie in this range,
// which holds no standard id.
constexpr int FirstOwnRange = QuickReferenceGuide;
constexpr int LastOwnRange = BatchProcess;

} // namespace cmd
