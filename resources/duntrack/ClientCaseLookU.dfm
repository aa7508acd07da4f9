inherited ClientCaseLookF1: TClientCaseLookF1
  Tag = 100
  Left = 0
  Top = 0
  Height = 338
  Caption = 'ClientCaseLookF1'
  FormStyle = fsMDIChild
  Visible = True
  OnActivate = FormActivate
  OnDeactivate = FormDeactivate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 16
  inherited ClientCode: TvxDBLookupCombo
    Font.Color = clBlue
    Font.Height = -13
    Font.Name = 'Courier New'
    Font.Style = []
    ParentFont = False
    TabStop = False
  end
  inherited ClientName: TvxDBLookupCombo
    Font.Color = clBlue
    Font.Height = -13
    Font.Name = 'Courier New'
    Font.Style = []
    ParentFont = False
    TabStop = False
  end
  inherited CaseSuffix: TvxDBLookupCombo
    DropDownWidth = 0
    SeqSearchOptions = [ssoEnabled]
    Font.Color = clBlue
    Font.Height = -13
    Font.Name = 'Courier New'
    Font.Style = []
    ParentFont = False
    TabStop = False
  end
  inherited AlternateID: TvxDBLookupCombo
    CharCase = ecNormal
    Font.Color = clBlue
    Font.Height = -13
    Font.Name = 'Courier New'
    Font.Style = []
    ParentFont = False
    TabStop = False
  end
  object LabelCCA: TLabel
    Left = 642
    Top = 14
    Caption = 'CCA'
  end
  object CCA: TDBText
    Left = 672
    Top = 14
    Width = 46
    Height = 15
    DataField = 'CCA'
    DataSource = DM.Client1Src
    Font.Color = clBlack
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object Phone: TDBText
    Left = 642
    Top = 54
    Width = 76
    Height = 15
    DataField = 'Phone 1'
    DataSource = DM.Client1Src
    Font.Color = clBlack
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object LabelRA1: TLabel
    Left = 250
    Top = 180
    Caption = 'RA1'
    Visible = False
  end
  object RA1: TDBText
    Left = 280
    Top = 180
    Width = 40
    Height = 15
    DataField = 'Resp Atty 1'
    DataSource = Case1Src
    Font.Color = clBlack
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object LabelFormatCode: TLabel
    Left = 330
    Top = 180
    Caption = 'Format Code'
    Visible = False
  end
  object Shape1: TShape
    Left = 0
    Top = 82
    Width = 720
    Height = 3
    Brush.Color = clRed
    Pen.Color = clRed
  end
  object Label2: TLabel
    Left = 8
    Top = 86
    Caption = 'CTD'
    Font.Color = clBlue
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label7: TLabel
    Left = 40
    Top = 86
    Caption = 'fees:'
  end
  object CTDFeeDollars: TLabel
    Left = 140
    Top = 86
    Width = 98
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label6: TLabel
    Left = 40
    Top = 101
    Caption = 'fee billings:'
  end
  object CTDFeeBillings: TLabel
    Left = 140
    Top = 101
    Width = 98
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label5: TLabel
    Left = 40
    Top = 116
    Caption = 'fee payments:'
  end
  object CTDFeePayments: TLabel
    Left = 140
    Top = 116
    Width = 98
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label8: TLabel
    Left = 40
    Top = 131
    Caption = 'costs:'
  end
  object CTDCostDollars: TLabel
    Left = 140
    Top = 131
    Width = 98
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label9: TLabel
    Left = 40
    Top = 146
    Caption = 'cost billings:'
  end
  object CTDCostBillings: TLabel
    Left = 140
    Top = 146
    Width = 98
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label10: TLabel
    Left = 40
    Top = 161
    Caption = 'cost payments:'
  end
  object CTDCostPayments: TLabel
    Left = 140
    Top = 161
    Width = 98
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object LabelNumCases: TLabel
    Left = 8
    Top = 178
    Width = 230
    Height = 15
    AutoSize = False
    Caption = ''
  end
  object Label3: TLabel
    Left = 250
    Top = 86
    Caption = 'WIP'
    Font.Color = clBlue
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label11: TLabel
    Left = 290
    Top = 86
    Caption = 'fees:'
  end
  object Label12: TLabel
    Left = 290
    Top = 101
    Caption = 'costs:'
  end
  object WIPFees: TLabel
    Left = 340
    Top = 86
    Width = 100
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object WIPCosts: TLabel
    Left = 340
    Top = 101
    Width = 100
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Bevel1: TBevel
    Left = 250
    Top = 118
    Width = 200
    Height = 58
  end
  object Label1: TLabel
    Left = 252
    Top = 121
    Width = 196
    Height = 15
    Alignment = taCenter
    AutoSize = False
    Caption = 'Last Payment'
  end
  object LabelPmtDate: TLabel
    Left = 252
    Top = 138
    Width = 196
    Height = 15
    Alignment = taCenter
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object LabelPmtAmt: TLabel
    Left = 252
    Top = 155
    Width = 196
    Height = 15
    Alignment = taCenter
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label4: TLabel
    Left = 465
    Top = 86
    Caption = 'A/R'
    Font.Color = clBlue
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label13: TLabel
    Left = 505
    Top = 86
    Caption = '<30'
  end
  object LessThirty: TLabel
    Left = 600
    Top = 86
    Width = 110
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label14: TLabel
    Left = 505
    Top = 101
    Caption = '31 - 60'
  end
  object ThirtyOneSixty: TLabel
    Left = 600
    Top = 101
    Width = 110
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label15: TLabel
    Left = 505
    Top = 116
    Caption = '61 - 90'
  end
  object SixtyOneNinety: TLabel
    Left = 600
    Top = 116
    Width = 110
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label16: TLabel
    Left = 505
    Top = 131
    Caption = '91 - 120'
  end
  object NinetyOneOneTwenty: TLabel
    Left = 600
    Top = 131
    Width = 110
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label17: TLabel
    Left = 505
    Top = 146
    Caption = '>120'
  end
  object MoreThanOneTwenty: TLabel
    Left = 600
    Top = 146
    Width = 110
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label18: TLabel
    Left = 505
    Top = 161
    Caption = 'Total A/R'
  end
  object TotalAR: TLabel
    Left = 600
    Top = 161
    Width = 110
    Height = 15
    Alignment = taRightJustify
    AutoSize = False
    Caption = ''
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label19: TLabel
    Left = 465
    Top = 180
    Caption = 'Minimum Total A/R'
  end
  object EditMinAR: TEdit
    Left = 600
    Top = 176
    Width = 110
    Height = 21
    TabOrder = 8
    Text = '0'
    OnExit = EditMinARExit
  end
  object Shape2: TShape
    Left = 0
    Top = 197
    Width = 720
    Height = 3
    Brush.Color = clRed
    Pen.Color = clRed
  end
  object StringGrid1: TStringGrid
    Left = 5
    Top = 203
    Width = 715
    Height = 66
    ColCount = 1
    DefaultRowHeight = 20
    FixedCols = 0
    RowCount = 36
    FixedRows = 0
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect]
    ScrollBars = ssVertical
    TabOrder = 9
    OnDrawCell = StringGrid1DrawCell
    OnSelectCell = StringGrid1SelectCell
    OnTopLeftChanged = StringGrid1TopLeftChanged
  end
  object ButtonEdit: TButton
    Left = 660
    Top = 205
    Width = 40
    Height = 18
    Caption = 'Edit'
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
    TabOrder = 10
    TabStop = False
    OnClick = ButtonEditClick
  end
  object AddBitBtn: TBitBtn
    Left = 5
    Top = 273
    Width = 130
    Height = 24
    Caption = '&Add a New Note'
    TabOrder = 11
    OnClick = AddBitBtnClick
  end
  object DeleteBitBtn: TBitBtn
    Left = 140
    Top = 273
    Width = 150
    Height = 24
    Caption = '&Delete These Notes'
    TabOrder = 12
    OnClick = DeleteBitBtnClick
  end
  object PriorBitBtn: TBitBtn
    Left = 330
    Top = 273
    Width = 70
    Height = 24
    Caption = '&Prior'
    TabOrder = 13
    OnClick = PriorBitBtnClick
  end
  object NextBitBtn: TBitBtn
    Left = 405
    Top = 273
    Width = 70
    Height = 24
    Caption = '&Next'
    TabOrder = 14
    OnClick = NextBitBtnClick
  end
  object ExitBitBtn: TBitBtn
    Left = 640
    Top = 273
    Width = 75
    Height = 24
    Kind = bkClose
    Caption = 'E&xit'
    TabOrder = 15
    OnClick = ExitBitBtnClick
  end
  object ActionList1: TActionList
    OnExecute = ActionList1Execute
    Left = 680
    Top = 40
    object HideEdits: TAction
      Category = 'Visibility'
      Caption = 'HideEdits'
      OnExecute = HideEditsExecute
    end
    object ShowEdits: TAction
      Category = 'Visibility'
      Caption = 'ShowEdits'
      OnExecute = ShowEditsExecute
    end
  end
  object Case1_: TvxBkTable
    DatabaseName = 'vavuz'
    PictureMasks.Strings = (
      'Case Status 2'#9'{ ,C,D,F,N,R}'#9'T'#9'F')
    Left = 640
    Top = 40
    object Case1_ClientCode: TStringField
      FieldName = 'Client Code'
      Size = 7
    end
    object Case1_CaseSuffix: TStringField
      FieldName = 'Case Suffix'
      Size = 7
    end
    object Case1_CaseStatus1: TStringField
      FieldName = 'Case Status 1'
      Size = 1
    end
  end
  object Case1Src: TvxDataSource
    DataSet = Case1_
    Left = 660
    Top = 40
  end
  object Bill_: TvxBkTable
    DatabaseName = 'vavuz'
    Left = 640
    Top = 60
  end
  object BillSrc: TvxDataSource
    DataSet = Bill_
    Left = 660
    Top = 60
  end
end
