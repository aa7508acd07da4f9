object vxRichEditForm: TvxRichEditForm
  Left = 200
  Top = 100
  Width = 610
  Height = 455
  Caption = 'Edit Rich Text'
  Color = clBtnFace
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  KeyPreview = True
  Menu = MainMenu1
  PixelsPerInch = 96
  TextHeight = 13
  OnCreate = FormCreate
  OnShow = FormShow
  OnClose = FormClose
  OnCloseQuery = FormCloseQuery
  OnResize = FormResize
  OnKeyPress = FormKeyPress
  OnKeyUp = FormKeyUp
  object ToolBarBevel: TBevel
    Left = 0
    Top = 0
    Width = 602
    Height = 2
    Align = alTop
    Shape = bsTopLine
  end
  object Toolbar: TPanel
    Left = 0
    Top = 2
    Width = 602
    Height = 24
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object NewButton: TSpeedButton
      Left = 4
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = NewButtonClick
    end
    object LoadButton1: TSpeedButton
      Left = 27
      Top = 1
      Width = 22
      Height = 22
      Visible = False
      OnClick = Load1Click
    end
    object SaveAsButton: TSpeedButton
      Left = 50
      Top = 1
      Width = 22
      Height = 22
      Visible = False
      OnClick = SaveAs1Click
    end
    object PrintButton: TSpeedButton
      Left = 27
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = Print1Click
    end
    object ToolbarBevel1: TBevel
      Left = 53
      Top = 2
      Width = 2
      Height = 20
      Shape = bsLeftLine
    end
    object FindButton: TSpeedButton
      Left = 58
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = Find1Click
    end
    object Bevel1: TBevel
      Left = 84
      Top = 2
      Width = 2
      Height = 20
      Shape = bsLeftLine
    end
    object CutButton: TSpeedButton
      Left = 89
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = Cut1Click
    end
    object CopyButton: TSpeedButton
      Left = 112
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = Copy1Click
    end
    object PasteButton: TSpeedButton
      Left = 135
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = Paste1Click
    end
    object Bevel2: TBevel
      Left = 161
      Top = 2
      Width = 2
      Height = 20
      Shape = bsLeftLine
    end
    object UndoButton: TSpeedButton
      Left = 166
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = Undo1Click
    end
    object RedoButton: TSpeedButton
      Left = 189
      Top = 1
      Width = 23
      Height = 22
      Flat = True
      OnClick = Redo1Click
    end
    object UserButtonBevel: TBevel
      Left = 216
      Top = 2
      Width = 2
      Height = 20
      Shape = bsLeftLine
      Visible = False
    end
  end
  object FormatBarBevel: TBevel
    Left = 0
    Top = 0
    Width = 602
    Height = 2
    Align = alTop
    Shape = bsTopLine
  end
  object FormatBar: TPanel
    Left = 0
    Top = 28
    Width = 602
    Height = 26
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 1
    object FontNameCombo: TvxDBComboBox
      Left = 4
      Top = 2
      Width = 160
      Height = 21
      DropDownCount = 20
      Sorted = True
      TabOrder = 0
      OnDropDown = FontNameComboDropDown
      OnCloseUp = FontNameComboCloseUp
    end
    object FontSizeCombo: TvxDBComboBox
      Left = 168
      Top = 2
      Width = 44
      Height = 21
      DropDownCount = 16
      Items.Strings = (
        '8'
        '9'
        '10'
        '11'
        '12'
        '14'
        '16'
        '18'
        '20'
        '22'
        '24'
        '26'
        '28'
        '36'
        '48'
        '72')
      TabOrder = 1
      OnCloseUp = FontSizeComboCloseUp
    end
    object BoldButton: TSpeedButton
      Left = 220
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      GroupIndex = 1
      AllowAllUp = True
      OnMouseDown = BoldButtonMouseDown
      OnClick = BoldButtonClick
    end
    object ItalicButton: TSpeedButton
      Left = 243
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      GroupIndex = 3
      AllowAllUp = True
      OnMouseDown = BoldButtonMouseDown
      OnClick = ItalicButtonClick
    end
    object UnderlineButton: TSpeedButton
      Left = 266
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      GroupIndex = 2
      AllowAllUp = True
      OnMouseDown = BoldButtonMouseDown
      OnClick = UnderlineButtonClick
    end
    object SpeedButton1: TSpeedButton
      Left = 295
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      OnClick = SpeedButton1Click
    end
    object LeftButton: TSpeedButton
      Left = 324
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      GroupIndex = 4
      Down = True
      OnClick = LeftButtonClick
    end
    object CenterButton: TSpeedButton
      Left = 347
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      GroupIndex = 4
      OnClick = CenterButtonClick
    end
    object RightButton: TSpeedButton
      Left = 370
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      GroupIndex = 4
      OnClick = RightButtonClick
    end
    object BulletButton: TSpeedButton
      Left = 399
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      GroupIndex = 5
      AllowAllUp = True
      OnMouseDown = BoldButtonMouseDown
      OnClick = BulletButtonClick
    end
  end
  object RulerBevel: TBevel
    Left = 0
    Top = 56
    Width = 602
    Height = 2
    Shape = bsTopLine
  end
  object StatusBar: TStatusBar
    Left = 0
    Top = 390
    Width = 602
    Height = 19
    Panels = <
      item
        Width = 300
      end
      item
        Width = 32
      end
      item
        Width = 32
      end
      item
        Width = 18
      end>
    SimplePanel = False
  end
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = '&File'
      object Load1: TMenuItem
        Caption = '&Load'
        OnClick = Load1Click
      end
      object SaveAs1: TMenuItem
        Caption = 'Save &As'
        OnClick = SaveAs1Click
      end
      object SaveExit1: TMenuItem
        Caption = '&Save and Exit'
        ShortCut = 16467
        OnClick = SaveExit1Click
      end
      object FileSep1: TMenuItem
        Caption = '-'
      end
      object Print1: TMenuItem
        Caption = '&Print'
        ShortCut = 16464
        OnClick = Print1Click
      end
      object PageSetup1: TMenuItem
        Caption = 'Page Set&up'
        OnClick = PageSetup1Click
      end
      object FileSep2: TMenuItem
        Caption = '-'
      end
      object Exit1: TMenuItem
        Caption = 'E&xit'
        OnClick = Exit1Click
      end
    end
    object Edit1: TMenuItem
      Caption = '&Edit'
      ShortCut = 16474
      OnClick = Edit1Click
      object Undo1: TMenuItem
        Caption = '&Undo'
        ShortCut = 16474
        OnClick = Undo1Click
      end
      object Redo1: TMenuItem
        Caption = '&Redo'
        ShortCut = 16473
        OnClick = Redo1Click
      end
      object EditSep1: TMenuItem
        Caption = '-'
      end
      object Cut1: TMenuItem
        Caption = 'Cu&t'
        ShortCut = 16472
        OnClick = Cut1Click
      end
      object Copy1: TMenuItem
        Caption = '&Copy'
        ShortCut = 16451
        OnClick = Copy1Click
      end
      object Paste1: TMenuItem
        Caption = '&Paste'
        ShortCut = 16470
        OnClick = Paste1Click
      end
      object Clear1: TMenuItem
        Caption = 'Cle&ar'
        OnClick = Clear1Click
      end
      object SelectAll1: TMenuItem
        Caption = 'Select A&ll'
        ShortCut = 16449
        OnClick = SelectAll1Click
      end
      object EditSep2: TMenuItem
        Caption = '-'
      end
      object Find1: TMenuItem
        Caption = '&Find'
        ShortCut = 16454
        OnClick = Find1Click
      end
      object FindNext1: TMenuItem
        Caption = 'Find &Next'
        ShortCut = 114
        OnClick = FindNext1Click
      end
      object Replace1: TMenuItem
        Caption = 'R&eplace'
        ShortCut = 16456
        OnClick = Replace1Click
      end
    end
    object View1: TMenuItem
      Caption = '&View'
      object Toolbar1: TMenuItem
        Caption = '&Toolbar'
        Checked = True
        OnClick = Toolbar1Click
      end
      object FormatBar1: TMenuItem
        Caption = '&Format Bar'
        Checked = True
        OnClick = FormatBar1Click
      end
      object StatusBar1: TMenuItem
        Caption = '&Status Bar'
        Checked = True
        OnClick = StatusBar1Click
      end
      object Ruler1: TMenuItem
        Caption = '&Ruler'
        Checked = True
        OnClick = Ruler1Click
      end
      object OptionsSep: TMenuItem
        Caption = '-'
        Visible = False
      end
      object Options1: TMenuItem
        Caption = '&Options'
        Visible = False
      end
    end
    object Insert1: TMenuItem
      Caption = '&Insert'
      object DateandTime1: TMenuItem
        Caption = 'Date and Time'
        Visible = False
      end
      object InsertObject1: TMenuItem
        Caption = '&Object...'
        OnClick = InsertObject1Click
      end
    end
    object Format1: TMenuItem
      Caption = 'F&ormat'
      object Font1: TMenuItem
        Caption = '&Font'
        OnClick = Font1Click
      end
      object BulletStyle1: TMenuItem
        Caption = '&Bullet Style'
        OnClick = BulletStyle1Click
      end
      object Paragraph1: TMenuItem
        Caption = '&Paragraph'
        OnClick = Paragraph1Click
      end
      object Tabs1: TMenuItem
        Caption = '&Tabs'
        OnClick = Tabs1Click
      end
    end
    object Help1: TMenuItem
      Caption = 'Help'
      Visible = False
    end
  end
  object PopupMenu1: TPopupMenu
    object Black1: TMenuItem
      Caption = 'Black'
    end
    object Maroon1: TMenuItem
      Caption = 'Maroon'
      Tag = 128
    end
    object Green1: TMenuItem
      Caption = 'Green'
      Tag = 32768
    end
    object Olive1: TMenuItem
      Caption = 'Olive'
      Tag = 32896
    end
    object Navy1: TMenuItem
      Caption = 'Navy'
      Tag = 8388608
    end
    object Purple1: TMenuItem
      Caption = 'Purple'
      Tag = 8388736
    end
    object Teal1: TMenuItem
      Caption = 'Teal'
      Tag = 8421376
    end
    object Gray1: TMenuItem
      Caption = 'Gray'
      Tag = 8421504
    end
    object Silver1: TMenuItem
      Caption = 'Silver'
      Tag = 12632256
    end
    object Red1: TMenuItem
      Caption = 'Red'
      Tag = 255
    end
    object Lime1: TMenuItem
      Caption = 'Lime'
      Tag = 65280
    end
    object Yellow1: TMenuItem
      Caption = 'Yellow'
      Tag = 65535
    end
    object Blue1: TMenuItem
      Caption = 'Blue'
      Tag = 16711680
    end
    object Fuchsia1: TMenuItem
      Caption = 'Fuchsia'
      Tag = 16711935
    end
    object Aqua1: TMenuItem
      Caption = 'Aqua'
      Tag = 16776960
    end
    object White1: TMenuItem
      Caption = 'White'
      Tag = 16777215
    end
    object Automatic1: TMenuItem
      Caption = 'Automatic'
    end
  end
end
