object ClientCaseLookF: TClientCaseLookF
  Left = 120
  Top = 110
  Width = 765
  Height = 427
  Caption = 'ClientCaseLookF'
  Color = clBtnFace
  Font.Color = clBlue
  Font.Height = -10
  Font.Name = 'Arial'
  Font.Style = []
  KeyPreview = True
  Visible = True
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 6
    Top = 4
    Width = 34
    Height = 28
    Caption = 'Client'#13'Code'
    Font.Color = clBlue
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label2: TLabel
    Left = 134
    Top = 4
    Width = 34
    Height = 28
    Caption = 'Client'#13'Name'
    Font.Color = clBlue
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label3: TLabel
    Left = 6
    Top = 34
    Width = 34
    Height = 28
    Caption = 'Case'#13'Suffix'
    Font.Color = clBlue
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label4: TLabel
    Left = 134
    Top = 34
    Width = 56
    Height = 28
    Caption = 'Alternate'#13'Identifier'
    Font.Color = clBlue
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object ClientCode: TvxDBLookupCombo
    Tag = 10
    Left = 46
    Top = 8
    Width = 80
    Height = 21
    LookupTable = DataModule1.Client1_
    LookupField = 'Client Code'
    Selected.Strings = (
      'Client Code'#9'10'#9'Client Code'#9'F'
      'LastCommaFirst'#9'45'#9'LastCommaFirst'#9'F'
      'City'#9'28'#9'City'#9'F')
    MaxLength = 7
    CharCase = ecUpperCase
    AutoDropDown = True
    ShowButton = True
    AllowClearKey = True
    ShowMatchText = True
    UseTFields = False
    Font.Color = clMaroon
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
    TabOrder = 0
    OnChange = ClientCodeChange
    OnCloseUp = ClientCodeCloseUp
    OnEnter = ClientCodeEnter
    OnExit = ClientCodeExit
    OnKeyPress = ClientNameKeyPress
  end
  object ClientName: TvxDBLookupCombo
    Tag = 20
    Left = 194
    Top = 8
    Width = 330
    Height = 21
    LookupTable = DataModule1.Client2_
    LookupField = 'LastCommaFirst'
    Selected.Strings = (
      'LastCommaFirst'#9'55'#9'LastCommaFirst'#9'F'
      'Client Code'#9'11'#9'Client Code'#9'F'
      'City'#9'28'#9'City'#9'F')
    AutoDropDown = True
    ShowButton = True
    AllowClearKey = True
    ShowMatchText = True
    Font.Color = clMaroon
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
    TabOrder = 1
    OnCloseUp = ClientNameCloseUp
    OnEnter = ClientNameEnter
    OnExit = ClientNameExit
    OnKeyPress = ClientNameKeyPress
  end
  object CaseSuffix: TvxDBLookupCombo
    Tag = 110
    Left = 46
    Top = 38
    Width = 80
    Height = 21
    LookupTable = DataModule1.Case1_
    LookupField = 'CaseClient'
    Selected.Strings = (
      'Client Code'#9'7'#9'Client Code'#9'F'
      'Case Suffix'#9'7'#9'Case Suffix'#9'F'
      'Alternate ID'#9'20'#9'Alternate ID'#9'F'
      'Description Line 1'#9'50'#9'Description Line 1'#9'F'
      'Resp Atty 1'#9'4'#9'Resp Atty 1'#9'F'
      'LeftJustCaseSuffix'#9'7'#9'LeftJustCaseSuffix'#9'F'
      'CaseClient'#9'7'#9'CaseClient'#9'F'
      'ClientName'#9'72'#9'ClientName'#9'F'
      'AutoIncrement'#9'10'#9'AutoIncrement'#9'F')
    MaxLength = 7
    CharCase = ecUpperCase
    DropDownWidth = 200
    AutoDropDown = True
    ShowButton = True
    SeqSearchOptions = []
    AllowClearKey = True
    Font.Color = clMaroon
    Font.Height = -11
    Font.Name = 'Courier'
    Font.Style = []
    ParentFont = False
    TabOrder = 2
    OnChange = CaseSuffixChange
    OnCloseUp = CaseSuffixCloseUp
    OnEnter = CaseSuffixEnter
    OnExit = CaseSuffixExit
    OnKeyDown = CaseSuffixKeyDown
    OnKeyUp = CaseSuffixKeyUp
    OnKeyPress = ClientNameKeyPress
  end
  object AlternateID: TvxDBLookupCombo
    Tag = 120
    Left = 194
    Top = 38
    Width = 150
    Height = 21
    LookupTable = DataModule1.Case2_
    LookupField = 'Alternate ID'
    Selected.Strings = (
      'Alternate ID'#9'23'#9'Alternate ID'#9'F'
      'Client Code'#9'9'#9'Client Code'#9'F'
      'LeftJustCaseSuffix'#9'9'#9'LeftJustCaseSuffix'#9'F'
      'Description Line 1'#9'38'#9'Description Line 1'#9'F'
      'Resp Atty 1'#9'6'#9'Resp Atty 1'#9'F')
    MaxLength = 20
    CharCase = ecUpperCase
    AutoDropDown = True
    ShowButton = True
    AllowClearKey = True
    ShowMatchText = True
    UseTFields = False
    Font.Color = clMaroon
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
    TabOrder = 3
    OnEnter = AlternateIDEnter
    OnExit = AlternateIDExit
    OnKeyPress = ClientNameKeyPress
  end
  object Edit1: TEdit
    Tag = 1
    Left = 46
    Top = 8
    Width = 80
    Height = 21
    TabStop = False
    ReadOnly = True
    TabOrder = 4
    Visible = False
    OnClick = Edit1Click
  end
  object Edit2: TEdit
    Tag = 2
    Left = 194
    Top = 8
    Width = 330
    Height = 21
    TabStop = False
    ReadOnly = True
    TabOrder = 5
    Visible = False
    OnClick = Edit1Click
  end
  object Edit3: TEdit
    Tag = 3
    Left = 46
    Top = 38
    Width = 80
    Height = 21
    TabStop = False
    ReadOnly = True
    TabOrder = 6
    Visible = False
    OnClick = Edit1Click
  end
  object Timer1: TTimer
    Enabled = False
    OnTimer = Timer1Timer
    Left = 700
    Top = 8
  end
end
