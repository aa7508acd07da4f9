object DunTrakF: TDunTrakF
  Left = 200
  Top = 100
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'DunTrakF'
  ClientHeight = 560
  ClientWidth = 1040
  Color = clYellow
  Font.Color = clWindowText
  Font.Height = -15
  Font.Name = 'Courier New'
  Font.Style = []
  FormStyle = fsMDIForm
  Menu = MainMenu1
  Position = poDefault
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 17
  object PanelTopLine: TPanel
    Left = 0
    Top = 0
    Width = 1040
    Height = 4
    Align = alTop
    BevelOuter = bvNone
    Color = clRed
    TabOrder = 0
  end
  object PanelSpeedBar: TPanel
    Left = 0
    Top = 4
    Width = 1040
    Height = 2
    Align = alTop
    BevelOuter = bvNone
    Color = clNavy
    TabOrder = 1
    object SpeedButton1: TSpeedButton
      Left = 0
      Top = 0
      Width = 25
      Height = 2
      Hint = 'Copy previous description'
      Flat = True
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 553
    Width = 1040
    Height = 7
    Align = alBottom
    BevelOuter = bvNone
    Color = clYellow
    TabOrder = 2
    object Shape1: TShape
      Left = 0
      Top = 2
      Width = 800
      Height = 3
      Align = alBottom
      Brush.Color = clRed
      Pen.Color = clRed
    end
  end
  object Sysop1TB: TvxBkTable
    DatabaseName = 'vavuz'
    Left = 40
    Top = 40
    object Sysop1TBDateFmt: TStringField
      FieldName = 'DateFmt'
      Size = 1
    end
    object Sysop1TBCaseID: TStringField
      FieldName = 'CaseID'
      Size = 1
    end
    object Sysop1TBUniqueCaseSuffix: TStringField
      FieldName = 'UniqueCaseSuffix'
      Size = 1
    end
    object Sysop1TBExitRemind: TStringField
      FieldName = 'ExitRemind'
      Size = 1
    end
    object Sysop1TBAltIDCap: TStringField
      FieldName = 'AltIDCap'
      Size = 1
    end
  end
  object SysopDS: TvxDataSource
    DataSet = Sysop1TB
    Left = 72
    Top = 40
  end
  object ImageList1: TImageList
    Left = 104
    Top = 40
  end
  object MainMenu1: TMainMenu
    Left = 8
    Top = 40
    object File1: TMenuItem
      Caption = '&File'
      object Print1: TMenuItem
        Caption = '&Print'
        OnClick = Print1Click
      end
      object Exit1: TMenuItem
        Caption = 'E&xit'
        OnClick = Exit1Click
      end
    end
    object Options1: TMenuItem
      Caption = '&Options'
      object SelectCaseBy1: TMenuItem
        Caption = 'Select Case By . . .'
        object ClientCodeCaseSuffix1: TMenuItem
          Tag = 1
          Caption = 'Client Code/Case Suffix'
          GroupIndex = 1
          RadioItem = True
          OnClick = AlternateIdentifier1Click
        end
        object ClientNameCaseSuffix1: TMenuItem
          Tag = 2
          Caption = 'Client Name/CaseSuffix'
          GroupIndex = 1
          RadioItem = True
          OnClick = AlternateIdentifier1Click
        end
        object CaseSuffixOnly1: TMenuItem
          Tag = 3
          Caption = 'Case Suffix only'
          GroupIndex = 1
          RadioItem = True
          OnClick = AlternateIdentifier1Click
        end
        object AlternateIdentifier1: TMenuItem
          Tag = 4
          Caption = 'Alternate Identifier'
          GroupIndex = 1
          RadioItem = True
          OnClick = AlternateIdentifier1Click
        end
      end
      object ListCaseinNumericOrder1: TMenuItem
        Caption = 'List Cases in Numeric Order'
        Hint = 'Case Suffixes will be right-justified in the drop down list.'
        OnClick = ListCaseinNumericOrder1Click
      end
    end
    object Help1: TMenuItem
      Caption = '&Help'
      OnClick = Help1Click
    end
  end
end
