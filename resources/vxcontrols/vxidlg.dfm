object vxLookupDlg: TvxLookupDlg
  Left = 200
  Top = 100
  BorderStyle = bsDialog
  Caption = 'Lookup'
  ClientHeight = 343
  ClientWidth = 344
  Color = clBtnFace
  Font.Color = clBlack
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  KeyPreview = True
  ShowHint = True
  OnCloseQuery = FormCloseQuery
  OnKeyDown = FormKeyDown
  OnKeyUp = FormKeyUp
  PixelsPerInch = 96
  TextHeight = 13
  object SearchCharacterLabel: TLabel
    Left = 8
    Top = 8
    Width = 113
    Height = 13
    Caption = '&Search Characters'
    FocusControl = vxIncrementalSearch1
  end
  object SortByLabel: TLabel
    Left = 8
    Top = 300
    Width = 62
    Height = 13
    Caption = 'Search &By'
    Visible = False
  end
  object vxIncrementalSearch1: TvxIncrementalSearch
    Left = 8
    Top = 24
    Width = 329
    Height = 20
    DataSource = DataSource1
    TabOrder = 0
  end
  object vxDBGrid1: TvxDBGrid
    Left = 8
    Top = 84
    Width = 329
    Height = 209
    DataSource = DataSource1
    TitleColor = clBtnFace
    TitleFont.Color = clBlack
    TitleFont.Height = -11
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = [fsBold]
    TitleAlignment = taLeftJustify
    TitleLines = 1
    TabOrder = 2
    OnColumnMoved = vxDBGrid1ColumnMoved
    OnDblClick = vxDBGrid1DblClick
    OnMouseDown = vxDBGrid1MouseDown
  end
  object StatusHeader: THeaderControl
    Left = 8
    Top = 293
    Width = 329
    Height = 17
    Sections = <
      item
        Width = 164
      end
      item
        Width = 165
      end>
    Visible = False
  end
  object UserButtonPanel: TPanel
    Left = 8
    Top = 300
    Width = 329
    Height = 40
    BevelOuter = bvNone
    TabOrder = 3
    Visible = False
    object UserButton1: TButton
      Left = 12
      Top = 8
      Width = 89
      Height = 26
      TabOrder = 0
      Visible = False
      OnClick = UserButton1Click
    end
    object UserButton2: TButton
      Left = 124
      Top = 8
      Width = 89
      Height = 26
      TabOrder = 1
      Visible = False
      OnClick = UserButton2Click
    end
  end
  object DataSource1: TvxDataSource
    OnDataChange = DataSource1DataChange
    Left = 296
    Top = 4
  end
end
