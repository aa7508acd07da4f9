inherited ClientCaseLookF1: TClientCaseLookF1
  Left = 0
  Top = 0
  Width = 584
  Height = 427
  Caption = 'Account'
  FormStyle = fsMDIChild
  Position = poDefault
  OnActivate = FormActivate
  OnDeactivate = FormDeactivate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  inherited ClientCode: TvxDBLookupCombo
    TabStop = False
  end
  inherited ClientName: TvxDBLookupCombo
    Width = 273
    TabStop = False
  end
  inherited CaseSuffix: TvxDBLookupCombo
    DropDownWidth = 0
    TabStop = False
  end
  inherited AlternateID: TvxDBLookupCombo
    Width = 130
    TabStop = False
    OnChange = AlternateIDChange
  end
  object Ccacap: TLabel
    Left = 330
    Top = 42
    Width = 24
    Height = 12
    Caption = 'CCA:'
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Ccadat: TLabel
    Left = 358
    Top = 42
    Width = 30
    Height = 12
    Caption = ''
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object PhoneDat: TLabel
    Left = 392
    Top = 42
    Width = 76
    Height = 12
    Caption = ''
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object canumdat: TLabel
    Left = 472
    Top = 12
    Width = 80
    Height = 12
    Caption = ''
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object SelectCaseBitBtn: TBitBtn
    Left = 472
    Top = 36
    Width = 88
    Height = 24
    Caption = 'Select &Case'
    Enabled = False
    TabOrder = 7
    TabStop = False
    OnClick = SelectCaseBitBtnClick
    Font.Color = clBlue
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Shape1: TShape
    Left = 2
    Top = 64
    Width = 558
    Height = 94
    Brush.Style = bsClear
    Pen.Color = clRed
  end
  object NotesRect: TShape
    Left = 2
    Top = 162
    Width = 444
    Height = 182
    Brush.Style = bsClear
    Pen.Color = clRed
  end
  object BottomBevel: TBevel
    Left = 2
    Top = 160
    Width = 558
    Height = 188
  end
  object CTDPanel: TPanel
    Left = 6
    Top = 68
    Width = 170
    Height = 86
    BevelOuter = bvNone
    Color = clWhite
    TabOrder = 8
    object CTDPanelTitle: TLabel
      Left = 4
      Top = 2
      Width = 60
      Height = 12
      Caption = 'CTD'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object CTDPanelCap1: TLabel
      Left = 4
      Top = 16
      Width = 70
      Height = 12
      Caption = 'fees:'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object CTDfdat: TLabel
      Left = 76
      Top = 16
      Width = 88
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
    object CTDPanelCap2: TLabel
      Left = 4
      Top = 27
      Width = 70
      Height = 12
      Caption = 'costs:'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object CTDcdat: TLabel
      Left = 76
      Top = 27
      Width = 88
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
    object CTDPanelCap3: TLabel
      Left = 4
      Top = 38
      Width = 70
      Height = 12
      Caption = 'fee billings:'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object FBildat: TLabel
      Left = 76
      Top = 38
      Width = 88
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
    object CTDPanelCap4: TLabel
      Left = 4
      Top = 49
      Width = 70
      Height = 12
      Caption = 'cost billings:'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Cbildat: TLabel
      Left = 76
      Top = 49
      Width = 88
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
    object CTDPanelCap5: TLabel
      Left = 4
      Top = 60
      Width = 70
      Height = 12
      Caption = 'fee payments:'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Fpaydat: TLabel
      Left = 76
      Top = 60
      Width = 88
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
    object CTDPanelCap6: TLabel
      Left = 4
      Top = 71
      Width = 70
      Height = 12
      Caption = 'cost payments:'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Cpaydat: TLabel
      Left = 76
      Top = 71
      Width = 88
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
  end
  object LastPayPanel: TPanel
    Left = 180
    Top = 68
    Width = 120
    Height = 40
    BevelOuter = bvNone
    Color = clWhite
    TabOrder = 8
    object LastPayCap: TLabel
      Left = 4
      Top = 2
      Width = 80
      Height = 12
      Caption = 'last payment'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object LPaydat: TLabel
      Left = 4
      Top = 16
      Width = 112
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
    object Lpayamt: TLabel
      Left = 4
      Top = 27
      Width = 112
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
  end
  object WIPPanel: TPanel
    Left = 180
    Top = 112
    Width = 120
    Height = 42
    BevelOuter = bvNone
    Color = clYellow
    TabOrder = 8
    object WIPPanelTitle: TLabel
      Left = 4
      Top = 2
      Width = 60
      Height = 12
      Caption = 'WIP'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object WIPPanelCap1: TLabel
      Left = 4
      Top = 16
      Width = 30
      Height = 12
      Caption = 'fees:'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Wfeedat: TLabel
      Left = 36
      Top = 16
      Width = 80
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
    object WIPPanelCap2: TLabel
      Left = 4
      Top = 27
      Width = 30
      Height = 12
      Caption = 'costs:'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object WCdat: TLabel
      Left = 36
      Top = 27
      Width = 80
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
  end
  object ARPanel: TPanel
    Left = 304
    Top = 68
    Width = 252
    Height = 86
    BevelOuter = bvNone
    Color = clWhite
    TabOrder = 8
    object ARPanelTitle: TLabel
      Left = 4
      Top = 2
      Width = 60
      Height = 12
      Caption = 'A/R'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object ARPanelCap1: TLabel
      Left = 4
      Top = 16
      Width = 84
      Height = 12
      Caption = '<30'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object ARDat1: TLabel
      Left = 90
      Top = 16
      Width = 150
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
    object ARPanelCap2: TLabel
      Left = 4
      Top = 27
      Width = 84
      Height = 12
      Caption = '31-60'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object ARDat2: TLabel
      Left = 90
      Top = 27
      Width = 150
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
    object ARPanelCap3: TLabel
      Left = 4
      Top = 38
      Width = 84
      Height = 12
      Caption = '61-90'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object ARDat3: TLabel
      Left = 90
      Top = 38
      Width = 150
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
    object ARPanelCap4: TLabel
      Left = 4
      Top = 49
      Width = 84
      Height = 12
      Caption = '91-120'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object ARDat4: TLabel
      Left = 90
      Top = 49
      Width = 150
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
    object ARPanelCap5: TLabel
      Left = 4
      Top = 60
      Width = 84
      Height = 12
      Caption = '>120'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object ARDat5: TLabel
      Left = 90
      Top = 60
      Width = 150
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
    object ARPanelCap6: TLabel
      Left = 4
      Top = 71
      Width = 84
      Height = 12
      Caption = 'Total A/R'
      Font.Color = clBlack
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object TotARDat: TLabel
      Left = 90
      Top = 71
      Width = 150
      Height = 12
      Alignment = taRightJustify
      AutoSize = False
      Caption = ''
      Font.Color = clBlue
      Font.Height = -9
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Visible = False
    end
  end
  object NoteScrollBox: TScrollBox
    Left = 3
    Top = 163
    Width = 442
    Height = 180
    BorderStyle = bsNone
    Color = clWhite
    TabOrder = 9
  end
  object NoteTable: TvxBkTable
    DatabaseName = 'vavuz'
    BeforeDelete = NoteTableBeforeDelete
    OnDeleteError = NoteTableEditError
    OnEditError = NoteTableEditError
    Left = 520
    Top = 8
    object NoteTableAutoIncrement: TAutoIncField
      FieldName = 'AutoIncrement'
    end
    object NoteTableClientCode: TStringField
      FieldName = 'ClientCode'
      Size = 7
      Transliterate = False
    end
    object NoteTableCaseSuffix: TStringField
      FieldName = 'CaseSuffix'
      Size = 7
      Transliterate = False
    end
    object NoteTableNoteNumber: TStringField
      FieldName = 'NoteNumber'
      Size = 1
    end
    object NoteTableNote: TStringField
      FieldName = 'Note'
      Size = 78
      Transliterate = False
    end
  end
  object ActionList1: TActionList
    OnExecute = ActionList1Execute
    Left = 576
    Top = 8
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
    object Action1: TAction
      Caption = 'Action1'
    end
    object Action2: TAction
      Caption = 'Action2'
    end
  end
  object NoteSource: TDataSource
    DataSet = NoteTable
    Left = 548
    Top = 8
  end
end
