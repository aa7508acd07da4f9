object vxRecordViewForm: TvxRecordViewForm
  Left = 200
  Top = 120
  Width = 342
  Height = 362
  Caption = 'vxRecordViewForm'
  Color = clBtnFace
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OnActivate = FormActivate
  OnDeactivate = FormDeactivate
  PixelsPerInch = 96
  TextHeight = 13
end
